/*
 * Renders a JSON value as indented text by recursion: objects and arrays put each member on its
 * own line, two spaces deeper per level, and scalars are appended in place. Keys are sorted and
 * followed by " : ", so equal values give equal text.
 */
#include "app/support/PrettyJson.h"

#include "core/support/RecordCoding.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace taldo::app {

namespace {

// Appends the text quoted and escaped. The slash is escaped as well, which JSON permits but
// doesn't require: "a/b" is written as "a\/b".
void writeString(std::string &out, const std::string &text)
{
    out += '"';
    for (const char c : text) {
        // A plain char may be signed, so UTF-8 bytes from 0x80 up could compare below 0x20 and be
        // escaped one by one; as unsigned they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void indent(std::string &out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// The caller has already indented the current line; `level` is the depth of the value's closing
// bracket, and its members sit one level deeper.
void write(std::string &out, const core::json::Json &value, int level)
{
    using Json = core::json::Json;
    switch (value.type()) {
    case Json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        // Points at the keys inside `value`, which stays unchanged during the call, so no key is
        // copied.
        std::vector<const std::string *> keys;
        for (auto it = value.begin(); it != value.end(); ++it)
            keys.push_back(&it.key());
        // Compares bytes, so "Z" comes before "a" whatever the locale.
        std::sort(keys.begin(), keys.end(), [](const auto *a, const auto *b) { return *a < *b; });
        out += "{\n";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            indent(out, level + 1);
            writeString(out, *keys[i]);
            out += " : ";
            write(out, value.at(*keys[i]), level + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        indent(out, level);
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            indent(out, level + 1);
            write(out, value[i], level + 1);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        indent(out, level);
        out += ']';
        return;
    }
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string &>());
        return;
    default:
        // Numbers, booleans and null are written as the library writes them.
        out += value.dump();
    }
}

} // namespace

std::string prettyJson(const core::json::Json &value)
{
    std::string out;
    write(out, value, 0);
    return out;
}

} // namespace taldo::app
