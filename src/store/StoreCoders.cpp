/*
 * Converts byte vectors to base64 JSON strings and back: the bytes 1, 2, 3 become "AQID". Decoding
 * throws for a value that is not a string or not valid base64.
 */
#include "store/StoreCoders.h"

#include "core/support/RecordCoding.h"

#include <QByteArray>

namespace taldo::store {

std::vector<std::uint8_t> Base64Coder::decode(const core::json::Json &j) const
{
    if (!j.is_string())
        core::json::wrongType(j, "string");
    const auto &text = j.get_ref<const std::string &>();
    // fromRawData copies nothing and views the text inside `j`. Without the abort option Qt would
    // skip invalid characters instead of reporting them.
    const auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw core::json::DecodeError({}, "not base64 text");
    return {result.decoded.begin(), result.decoded.end()};
}

core::json::Json Base64Coder::encode(const std::vector<std::uint8_t> &v) const
{
    const QByteArray raw(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
    return raw.toBase64().toStdString();
}

} // namespace taldo::store
