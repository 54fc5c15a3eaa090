#include "core/structure/JsonItemCount.h"

#include "core/support/Text.h"

namespace taldo::core {

namespace {

constexpr auto npos = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The quote that closes the string opened at `open`, or npos.
std::size_t stringEnd(std::string_view s, std::size_t open)
{
    for (std::size_t at = open + 1;;) {
        at = s.find_first_of("\"\\", at);
        if (at == npos || s[at] == '"')
            return at;
        at += 2; // an escaped character never closes the string
    }
}

// Whether a key, as written between its quotes, reads "structure". Escapes
// count as the characters they stand for ("\u0073tructure" is that key too).
bool isStructureKey(std::string_view raw)
{
    constexpr std::string_view word = "structure";
    if (raw.find('\\') == npos)
        return raw == word;
    std::size_t k = 0;
    for (std::size_t at = 0; at < raw.size(); ++k) {
        char c = raw[at++];
        if (c == '\\' && at < raw.size()) {
            const char escape = raw[at++];
            if (escape == 'u' && at + 4 <= raw.size()) {
                int value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = text::hexDigitValue(raw[at++]);
                    if (digit < 0)
                        return false;
                    value = value * 16 + digit;
                }
                c = static_cast<char>(value < 0x80 ? value : 0);
            } else if (escape == '"' || escape == '\\' || escape == '/') {
                c = escape;
            } else {
                return false; // a control character, or no escape at all
            }
        }
        if (k >= word.size() || c != word[k])
            return false;
    }
    return k == word.size();
}

} // namespace

std::optional<std::int64_t> jsonItemCount(std::string_view s)
{
    // The decoder reads a NUL byte as the end of the text, so a document
    // padded with NULs decodes: the count reads it the same way.
    s = s.substr(0, s.find('\0'));
    std::size_t at = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < s.size() && isSpace(s[at]))
        ++at;
    if (at == s.size() || (s[at] != '[' && s[at] != '{'))
        return std::nullopt;
    const bool inObject = s[at] == '{';
    // The items are the document's own array, or the array one level into
    // its object.
    const std::size_t itemsDepth = inObject ? 2 : 1;

    std::optional<std::int64_t> count;
    std::size_t depth = 0;
    bool key = false;          // the object's next string is a key
    bool structureKey = false; // the object's current key is "structure"
    bool counting = false;     // inside the items' array
    bool anyItem = false;
    std::int64_t commas = 0;
    for (; at < s.size(); ++at) {
        const char c = s[at];
        if (isSpace(c) || c == ':')
            continue;
        if (counting && depth == itemsDepth && c != ',' && c != ']' && c != '}')
            anyItem = true;
        switch (c) {
        case '"': {
            const std::size_t end = stringEnd(s, at);
            if (end == npos)
                return std::nullopt;
            if (key && depth == 1) {
                key = false;
                structureKey = isStructureKey(s.substr(at + 1, end - at - 1));
                // A repeated key replaces the earlier value.
                if (structureKey)
                    count.reset();
            }
            at = end;
            break;
        }
        case '[':
        case '{':
            ++depth;
            if (depth == itemsDepth && c == '[' && (!inObject || structureKey)) {
                counting = true;
                anyItem = false;
                commas = 0;
            }
            key = inObject && depth == 1;
            break;
        case ']':
        case '}':
            if (counting && depth == itemsDepth) {
                counting = false;
                count = anyItem ? commas + 1 : 0;
            }
            if (--depth == 0) {
                while (++at < s.size())
                    if (!isSpace(s[at]))
                        return std::nullopt;
                return count;
            }
            break;
        case ',':
            if (counting && depth == itemsDepth)
                ++commas;
            key = inObject && depth == 1;
            break;
        default: break; // numbers and literals
        }
    }
    return std::nullopt;
}

} // namespace taldo::core
