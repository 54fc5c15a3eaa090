/*
 * Turns the status and body of a failed HTTP answer into a Problem that can be thrown, shown or
 * compared. Both factories parse the body without throwing, pick out the members they know, and
 * fall back on reasonPhrase() when no usable title is found, so an empty, malformed or unexpected
 * body still gives a titled error. The helpers signal a missing or unsuitable value with a null
 * pointer or an empty optional, which lets the lookups be chained without checks in between.
 */
#include "api/Problem.h"

#include <string_view>
#include "core/support/RecordCoding.h"

namespace taldo::api {
namespace {

using core::json::Json;

Json parseBody(std::span<const std::uint8_t> body)
{
    // Parse errors are dropped: a malformed body is no body.
    return Json::parse(body.begin(), body.end(), nullptr, false);
}

// The result points into `object` and is good only while that value lives unchanged; callers keep
// the parsed report in a local for this reason. A null pointer means either no such key or no
// object at all.
const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A non-empty string, untrimmed.
std::optional<std::string> nonEmpty(const Json *value)
{
    // A value of another type counts as missing, so a numeric "title" leaves the fallback in place
    // instead of raising a type error.
    if (!value || !value->is_string())
        return std::nullopt;
    const auto &s = value->get_ref<const std::string &>();
    if (s.empty())
        return std::nullopt;
    return s;
}

// An array or object written compact with sorted keys. One nested deeper
// than any real report is left out: the writer recurses once per level.
std::optional<std::string> compactJSON(const Json *value)
{
    if (!value || !(value->is_array() || value->is_object()))
        return std::nullopt;
    if (core::json::nestedDeeperThan(*value, core::json::maxNesting))
        return std::nullopt;
    // A failure while writing costs only the detail; the Problem with its status and title still
    // reaches the caller.
    try {
        return core::json::dump(*value);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// In the initialisers the name outside the brackets is the member and the one inside is the
// parameter. retryAfter stays empty here and in both factories, which are given the status and
// body but no headers.
Problem::Problem(std::int64_t status, std::string title, std::optional<std::string> detail,
                 std::optional<std::string> type)
    : status(status), title(std::move(title)), detail(std::move(detail)), type(std::move(type))
{
}

std::string Problem::description() const
{
    std::string out = "Problem(" + std::to_string(status) + " " + title;
    if (detail)
        out += ": " + *detail;
    return out + ")";
}

// The text is kept in m_what because the returned pointer must outlive this call. It holds until
// the next what() on the same object, which builds the text anew, or until the object is changed
// or destroyed.
const char *Problem::what() const noexcept
{
    // Building the string can throw, and an exception leaving a noexcept function ends the
    // program, hence the fixed text as a last resort.
    try {
        m_what = description();
        return m_what.c_str();
    } catch (...) {
        return "Problem";
    }
}

Problem Problem::fromAPI(std::int64_t status, std::span<const std::uint8_t> body)
{
    // The reason phrase goes in first and the report only replaces it. A 404 with an HTML page as
    // its body therefore comes out as "Not Found" without detail.
    Problem problem(status, reasonPhrase(status));
    const Json report = parseBody(body);
    if (!report.is_object())
        return problem;
    if (auto title = nonEmpty(member(report, "title")))
        problem.title = std::move(*title);
    // The detail may be a string or a structure. A non-empty string is taken as it is, an array or
    // object becomes compact JSON text, and a number, a boolean, null or "" leaves it empty.
    const Json *detail = member(report, "detail");
    problem.detail = nonEmpty(detail);
    if (!problem.detail)
        problem.detail = compactJSON(detail);
    problem.type = nonEmpty(member(report, "type"));
    return problem;
}

Problem Problem::fromSupabase(std::int64_t status, std::span<const std::uint8_t> body)
{
    Json report = parseBody(body);
    if (!report.is_object())
        report = Json::object();
    Problem problem(status, {});
    // The first non-empty string wins, in this order. With {"msg": "", "error": "invalid_grant"}
    // the title is "invalid_grant", because an empty "msg" counts as missing.
    if (auto t = nonEmpty(member(report, "msg")))
        problem.title = std::move(*t);
    else if (auto m = nonEmpty(member(report, "message")))
        problem.title = std::move(*m);
    else if (auto e = nonEmpty(member(report, "error")))
        problem.title = std::move(*e);
    else
        problem.title = reasonPhrase(status);
    // The readable description goes before the code, which is used only when there is no
    // description.
    problem.detail = nonEmpty(member(report, "error_description"));
    if (!problem.detail)
        problem.detail = nonEmpty(member(report, "error_code"));
    return problem;
}

std::string Problem::reasonPhrase(std::int64_t status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: break;
    }
    // Codes without a phrase of their own get that of their class: 418 gives "Client Error" and
    // 299 "Success". Anything outside 100 to 599, including the 0 of a network failure, gives
    // "Unknown Status".
    if (status >= 100 && status < 200)
        return "Informational";
    if (status >= 200 && status < 300)
        return "Success";
    if (status >= 300 && status < 400)
        return "Redirection";
    if (status >= 400 && status < 500)
        return "Client Error";
    if (status >= 500 && status < 600)
        return "Server Error";
    return "Unknown Status";
}

} // namespace taldo::api

TALDO_RECORD_CODER(taldo::api::Problem);
