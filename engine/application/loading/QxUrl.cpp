/*
 * Parses a URL text into decoded parts and writes such parts back as text. The parsing constructor
 * moves one position through the text, cutting out raw pieces in grammar order, and fills the
 * members only once the whole text has matched. Splitting comes before decoding, so an escaped
 * separator stays data inside its part. Writing encodes the parts separately and puts the
 * separators back between them.
 */
#include "application/loading/QxUrl.h"

#include <utility>

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QxUrl::QxUrl(const std::string& text)
{
    // A hand-written matcher of the grammar: linear, and without the recursion depth that a regular
    // expression engine needs for long texts.
    const size_t n = text.size();
    size_t pos = 0;
    std::string scheme;
    size_t letters = 0;
    while (letters < n && text[letters] >= 'a' && text[letters] <= 'z')
        ++letters;
    // Lower-case letters alone are no scheme: in "localhost:80" the run is followed by ":80", so
    // the position stays at 0 and the same letters are read again as the host.
    if (letters > 0 && text.compare(letters, 3, "://") == 0) {
        scheme = text.substr(0, letters);
        pos = letters + 3;
    }
    size_t end = text.find_first_of("?#/:", pos);
    if (end == std::string::npos)
        end = n;
    const std::string host = text.substr(pos, end - pos);
    pos = end;
    std::string port;
    if (pos < n && text[pos] == ':') {
        size_t digits = pos + 1;
        while (digits < n && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        // A ":" that no digit follows belongs to no part.
        if (digits == pos + 1)
            return;
        port = text.substr(pos + 1, digits - pos - 1);
        pos = digits;
    }
    std::string path;
    if (pos < n && text[pos] == '/') {
        end = text.find_first_of("?#", pos + 1);
        if (end == std::string::npos)
            end = n;
        // The leading "/" is left out and str() puts it back. A path of just "/" therefore becomes
        // empty and is not written again.
        path = text.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    std::string query;
    if (pos < n && text[pos] == '?') {
        end = text.find('#', pos + 1);
        if (end == std::string::npos)
            end = n;
        query = text.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    std::string fragment;
    if (pos < n && text[pos] == '#') {
        fragment = text.substr(pos + 1);
        for (char c : fragment)
            if (isLineBreak(c))
                return;
        pos = n;
    }
    // Text left over means no match, as in "host:80x", where the position stops at the "x" after
    // the port.
    if (pos != n)
        return;
    // Nothing was assigned before this point, so each early return above leaves all parts empty.
    // The port holds only digits and needs no decoding.
    mScheme = urlDecode(scheme);
    mHost = urlDecode(host);
    mPort = port;
    mPath = urlDecode(path);
    decodeQuery(query);
    mFragment = urlDecode(fragment);
}

QxUrl::QxUrl(std::string scheme, std::string host, std::string port, std::string path, Query query,
             std::string fragment)
    : mScheme(std::move(scheme)), mHost(std::move(host)), mPort(std::move(port)), mPath(std::move(path)),
      mQuery(std::move(query)), mFragment(std::move(fragment))
{}

std::string QxUrl::str() const
{
    std::string text;
    if (!mScheme.empty())
        text += urlEncode(mScheme) + "://";
    if (!mHost.empty())
        text += urlEncode(mHost);
    if (!mPort.empty())
        text += ":" + mPort;
    if (!mPath.empty())
        text += "/" + urlEncode(mPath);
    bool first = true;
    // The entries a=1 and b with an empty value come out as "?a=1&b".
    for (const auto& [key, value] : mQuery) {
        text += first ? "?" : "&";
        first = false;
        text += urlEncode(key);
        if (!value.empty())
            text += "=" + urlEncode(value);
    }
    if (!mFragment.empty())
        text += "#" + urlEncode(mFragment);
    return text;
}

std::string QxUrl::urlDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '%') {
            decoded += '%';
            // Skips the second "%", which would otherwise start an escape of its own.
            ++i;
        } else if (i + 2 < text.size()) {
            int value = 0;
            for (size_t k = i + 1; k <= i + 2; ++k) {
                const int digit = hexDigit(text[k]);
                if (digit < 0)
                    break;
                // "%41" gives 4 * 16 + 1 = 65, the letter "A". In "%4G" the loop stops at the "G"
                // with value 4, yet both characters are consumed.
                value = value * 16 + digit;
            }
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            // Too short to be an escape: kept as written, never read past the end.
            decoded += text[i];
        }
    }
    return decoded;
}

std::string QxUrl::urlEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte above 127 would be negative and the shift below would index
        // outside the digit table. Byte 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        // ASCII only, whatever the locale says of other bytes.
        const bool alphanumeric =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (alphanumeric || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

void QxUrl::decodeQuery(const std::string& text)
{
    size_t start = 0;
    // Without a further "&", end is the text size and start moves one past it, which ends the
    // loop. An empty text makes one pass with an empty piece, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = piece.find('=');
        if (piece.empty() || equals == 0)
            continue;
        std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        bool lineBreak = false;
        // Tests the value before decoding, so a raw line break drops the piece while an escaped
        // "%0A" passes and is decoded.
        for (char c : value)
            lineBreak = lineBreak || isLineBreak(c);
        if (lineBreak)
            continue;
        // Without "=", equals is npos and substr takes the whole piece as the key. Entries already
        // in the map stay unless their key comes again.
        mQuery[urlDecode(piece.substr(0, equals))] = urlDecode(value);
    }
}
