#include "sdk/bundles/ZQROnlineBundle.h"

#include <gtest/gtest.h>

#include <string>

// The request URL: the server URL, the map hash and the file joined by exactly one "/", then "?t=" and the
// time, and the whole text escaped for a URL query (what may stand in a query stays).
TEST(OnlineBundleURL, PartsAreJoinedOnceAndEscapedForAQuery)
{
    struct Case
    {
        const char* server;
        const char* hash;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"https://maps.example/", "h1", "descriptor.json", "https://maps.example/h1/descriptor.json"},
        {"https://maps.example", "h1", "descriptor.json", "https://maps.example/h1/descriptor.json"},
        {"https://maps.example//", "/h1/", "/a.zip", "https://maps.example/h1/a.zip"},
        {"http://127.0.0.1:8123/base/", "h1", "a.zip", "http://127.0.0.1:8123/base/h1/a.zip"},
        {"https://maps.example/", "a b#c%d", "x[1].zip", "https://maps.example/a%20b%23c%25d/x%5B1%5D.zip"},
        {"https://maps.example/", "caf\xc3\xa9", "a.zip", "https://maps.example/caf%C3%A9/a.zip"},
        {"https://maps.example/", "a-b_c.d~e", "!$&'()*+,;=:@.zip",
         "https://maps.example/a-b_c.d~e/!$&'()*+,;=:@.zip"},
    };
    for (const Case& c : cases) {
        const std::string url = ZQROnlineBundle::makeRequestURL(c.server, c.hash, c.file);
        const size_t query = url.find("?t=");
        ASSERT_NE(query, std::string::npos) << url;
        EXPECT_EQ(url.substr(0, query), c.expected);
        const std::string time = url.substr(query + 3);
        EXPECT_EQ(time.find_first_not_of("0123456789."), std::string::npos) << url;
        EXPECT_NE(time.find('.'), std::string::npos) << "the fraction of the second: " << url;
    }
    EXPECT_EQ(ZQROnlineBundle::percentEncodeQuery("a\"<>\\^`{|}\x7f\x01 "),
              "a%22%3C%3E%5C%5E%60%7B%7C%7D%7F%01%20");
}
