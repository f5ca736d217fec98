#pragma once
// Modal notices shown to the player outside the engine's own screens (start-up failures).
#include <string>

namespace vorn::platform {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows `text` under `caption` and returns when the player closed it.
    virtual void show(const std::string& caption, const std::string& text) = 0;
};

} // namespace vorn::platform
