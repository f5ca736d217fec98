#pragma once
// The wizard's own exception: every risky step of a run throws it (or lets a standard exception
// through) and the guard around the run turns any of them into result 2.
#include <stdexcept>
#include <string>

namespace pelreg {

class PelregError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pelreg
