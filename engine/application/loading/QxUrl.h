#pragma once

#include <map>
#include <string>

// A URL split into its decoded parts, and written back with the encoding it needs. The engine's text
// labels travel as "text://" URLs whose query carries the label's parameters.
//
// Grammar of a parsed text (the whole text must match, else every part stays empty):
//   [scheme "://"] [host [":" port]] ["/" path] ["?" query] ["#" fragment]
// with the scheme lower-case letters only, the host free of "?#/:", the port one or more digits, the path
// free of "?#", the query free of "#" and the fragment without line breaks. A plain value: copyable, and
// safe to parse on several threads at once.
class QxUrl
{
public:
    using Query = std::map<std::string, std::string>;

    QxUrl() = default;
    explicit QxUrl(const std::string& text);
    // The parts as given, not decoded.
    QxUrl(std::string scheme, std::string host, std::string port, std::string path, Query query,
          std::string fragment);

    // The URL text: each part encoded on its own (a "/" inside the path is written "%2F"), query entries in
    // key order, "=" and the value only for a non-empty value.
    std::string str() const;

    // Percent decoding: "%%" gives "%", "%" and two characters give the byte of their leading hexadecimal
    // digits (0 when there is none); a "%" with fewer than two characters after it is kept as it is. "+"
    // stays "+".
    static std::string urlDecode(const std::string& text);
    // Letters, digits and "-._~" are kept; every other byte becomes "%" and two upper-case hexadecimal
    // digits.
    static std::string urlEncode(const std::string& text);
    // Adds the "&"-separated "key[=value]" pieces of a query text, decoded; a piece that is empty, starts
    // with "=" or has a line break in its value is skipped, and a later key replaces an earlier one.
    void decodeQuery(const std::string& text);

    const std::string& getScheme() const { return mScheme; }
    const std::string& getHost() const { return mHost; }
    const std::string& getPort() const { return mPort; }
    const std::string& getPath() const { return mPath; }
    const Query& getQuery() const { return mQuery; }
    const std::string& getFragment() const { return mFragment; }

private:
    std::string mScheme;
    std::string mHost;
    std::string mPort;
    std::string mPath;
    Query mQuery;
    std::string mFragment;
};
