/*
 * Checks how a URL text is split into decoded parts, written back, and percent-encoded or decoded.
 * One table parses texts and compares each part and the rewritten text, a second test builds a URL
 * from parts and reads it back, and the last one calls the static encoder and decoder directly,
 * mostly with incomplete or malformed escapes.
 */
#include "application/loading/QxUrl.h"

#include <gtest/gtest.h>

#include <string>

TEST(Url, TextsSplitIntoDecodedPartsAndAreWrittenBack)
{
    struct Case
    {
        std::string text;
        std::string scheme, host, port, path;
        // A repeated key keeps its last value, so "a=1&a=2" leaves a = 2. Pieces with an empty key
        // are dropped, and a key without "=" gets an empty value.
        QxUrl::Query query;
        std::string fragment;
        // The text str() writes for the parsed parts.
        std::string written;
    };
    const Case cases[] = {
        {"text://?size=12&text=a%20b",
         "text",
         "",
         "",
         "",
         {{"size", "12"}, {"text", "a b"}},
         "",
         "text://?size=12&text=a%20b"},
        {"http://h:8080/p?x#y", "http", "h", "8080", "p", {{"x", ""}}, "y", "http://h:8080/p?x#y"},
        {"http://h/a%2Fb", "http", "h", "", "a/b", {}, "", "http://h/a%2Fb"},
        // The path is one text: its "/" is encoded on the way back.
        {"http://h/a/b", "http", "h", "", "a/b", {}, "", "http://h/a%2Fb"},
        {"?a=1&a=2", "", "", "", "", {{"a", "2"}}, "", "?a=2"},
        {"?=1&&b", "", "", "", "", {{"b", ""}}, "", "?b"},
        {"host/p#f%23g", "", "host", "", "p", {}, "f#g", "host/p#f%23g"},
        {"", "", "", "", "", {}, "", ""},
        // Not URLs of the grammar: nothing is kept.
        {"Text://x", "", "", "", "", {}, "", ""},
        {"http://h:port/p", "", "", "", "", {}, "", ""},
        {"http://h/p#line\nbreak", "", "", "", "", {}, "", ""},
    };
    for (const Case& c : cases) {
        const QxUrl url(c.text);
        EXPECT_EQ(url.getScheme(), c.scheme) << c.text;
        EXPECT_EQ(url.getHost(), c.host) << c.text;
        EXPECT_EQ(url.getPort(), c.port) << c.text;
        EXPECT_EQ(url.getPath(), c.path) << c.text;
        EXPECT_EQ(url.getQuery(), c.query) << c.text;
        EXPECT_EQ(url.getFragment(), c.fragment) << c.text;
        EXPECT_EQ(url.str(), c.written) << c.text;
        EXPECT_EQ(QxUrl(url.str()).str(), c.written) << c.text;
    }
}

TEST(Url, QueryValuesRoundTripWhateverTheyHold)
{
    // The values hold the query's own separators, a plus, a percent sign and a byte above 127; one
    // key holds separators too.
    const QxUrl::Query query = {{"text", "a&b=c d+e%f\xE9"}, {"k&=", "v"}, {"size", "12"}, {"empty", ""}};
    const QxUrl written("text", "", "", "", query, "");
    const std::string text = written.str();
    EXPECT_NE(text.find("a%26b%3Dc%20d%2Be%25f%E9"), std::string::npos) << text;
    const QxUrl read(text);
    EXPECT_EQ(read.getScheme(), "text");
    EXPECT_EQ(read.getQuery(), query);
}

TEST(Url, DecodingNeverReadsPastTheText)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // "%%" stands for one percent sign, so "%41%%42" gives "A%42". A "%" with fewer than two
    // characters after it stays as it is. With two, both are consumed even if they are not hex:
    // "%4g" gives byte 4 and "%zz" a zero byte.
    const Case cases[] = {
        {"%41%%42", "A%42"},
        {"a+b", "a+b"},
        {"%4g!", std::string("\x04!")},
        {"%zz", std::string(1, '\0')},
        {"%", "%"},
        {"ab%", "ab%"},
        {"ab%4", "ab%4"},
        {"%%", "%"},
        {"100%", "100%"},
        {"%e9", "\xE9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxUrl::urlDecode(c.text), c.expected) << c.text;
    EXPECT_EQ(QxUrl::urlEncode("a b\n\xE9-._~/"), "a%20b%0A%E9-._~%2F");
}
