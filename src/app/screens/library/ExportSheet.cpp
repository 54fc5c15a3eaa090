#include "app/screens/library/ExportSheet.h"

namespace taldo::app {

std::string ExportSheet::fileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name)
        out += (c == '/' || c == ':' || c == '\\' || c == '"') ? '-' : c;
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "entrenamiento";
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

} // namespace taldo::app
