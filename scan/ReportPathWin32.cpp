#include "ReportPath.h"

#include "WideText.h"

namespace kolbrant {

std::string_view ReportPathText(std::string_view path, std::string& storage) {
    storage = AnsiFromUtf8(path);
    return storage;
}

std::string PathFromReportText(std::string_view text) {
    return Utf8FromAnsi(text);
}

} // namespace kolbrant
