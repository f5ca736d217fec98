// Writes the registration form's three templates as placeable metafiles (3000.wmf, 3001.wmf,
// 3002.wmf) into the folder given, so they can be viewed in any metafile viewer or edited and
// loaded with CRegForm::SetFiles.
#include "regwizard/print/wmf/FormTemplates.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (int name : {pelreg::wmf::kFormTemplateTop, pelreg::wmf::kFormTemplateMiddle, pelreg::wmf::kFormTemplateBottom}) {
        const auto bytes = pelreg::wmf::MakeFormTemplate(name);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(name) + ".wmf";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
