// The web view stand-in: the text a page shows, where its colour comes from, and how loads end. It reads
// nothing but a style sheet inside its base folder and follows nothing the page points at.
#include "platform/views/WebView.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/gestures/Touch.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/WebPageText.h"
#include "platform/views/Window.h"

#include "support/LocalHttpServer.h"
#include "support/LoopbackSocket.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Color;
using platform::Error;
using platform::RunLoop;
using platform::WebPageText;
using platform::WebView;

namespace {

// The colour of a #rrggbb code, opaque.
Color pageRgb(unsigned code)
{
    // Shifts each byte down and scales it to 0..1, so 0x3b3f43 gives 59/255, 63/255 and 67/255.
    // The tests compare whole colours with EXPECT_EQ, so a parsed colour has to come out at these
    // same values.
    return Color{double((code >> 16) & 0xff) / 255.0, double((code >> 8) & 0xff) / 255.0,
                 double(code & 0xff) / 255.0, 1.0};
}

// What the tests expect when a sheet could not be read and the page names no other colour.
const Color kPageBlack{0.0, 0.0, 0.0, 1.0};

// Each finish and failure, as "finish" or "fail <code>".
class WebViewDelegateLog : public platform::WebViewDelegate
{
public:
    void webViewDidFinish(WebView&) override { mEvents.push_back("finish"); }
    void webViewDidFail(WebView&, const Error& error) override
    {
        // Checked in the delegate so that it holds for each failure in these tests, whatever its
        // cause; the event itself then needs to carry only the code.
        EXPECT_EQ(error.mDomain, WebView::mscErrorDomain);
        EXPECT_FALSE(error.mReason.empty());
        mEvents.push_back("fail " + std::to_string(error.mCode));
    }

    std::vector<std::string> mEvents;
};

struct WebViewFixture
{
    WebViewFixture()
        : mView(std::make_shared<WebView>(platform::Rect{{0, 0}, {320, 200}})),
          mLog(std::make_shared<WebViewDelegateLog>())
    {
        mView->setDelegate(mLog);
    }
    // Waits for the load's one report.
    std::vector<std::string> waitForReport()
    {
        // After 30 seconds without an event the wait ends and the list comes back empty, so the
        // caller's comparison fails instead of hanging.
        RunLoop::main().runUntil([this] { return !mLog->mEvents.empty(); }, 30s);
        // Turns the loop on after the first event, so that a second report of the same load would
        // join the list and fail the caller's exact comparison.
        RunLoop::main().runUntilIdle();
        // The list is never cleared: a second call on the same fixture would return at once with
        // the old events. Tests that load again turn the loop themselves and count events.
        return mLog->mEvents;
    }

    std::shared_ptr<WebView> mView;
    std::shared_ptr<WebViewDelegateLog> mLog;
};

// A server that takes each connection, reads the request and hangs up without an answer.
class HangingUpServer
{
public:
    HangingUpServer()
    {
        mSocket = listenOnLoopback(4, mPort);
        // The port is still 0 when there is no listener; no thread is started then, and the
        // destructor's joinable() check allows for that.
        if (mPort == 0)
            return;
        mThread = std::thread([this] {
            for (;;) {
                // Blocks until a client connects or the destructor shuts the socket down; the
                // shutdown makes accept fail, which is the way out of the loop.
                const int connection = accept(mSocket, nullptr, nullptr);
                if (connection < 0)
                    return;
                // One read takes the request before the close, so the client has sent it and then
                // sees the connection end without a status line. What was read is not looked at.
                char buffer[1024];
                (void)!recv(connection, buffer, sizeof(buffer), 0);
                close(connection);
            }
        });
    }
    ~HangingUpServer()
    {
        // The order matters: shutdown wakes the thread blocked in accept, join waits for it to
        // leave, and only then is the descriptor closed. Closing first could let the number be
        // reused while the thread still accepts on it.
        shutdown(mSocket, SHUT_RDWR);
        if (mThread.joinable())
            mThread.join();
        close(mSocket);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/page.html"; }

private:
    int mSocket = -1;
    int mPort = 0;
    std::thread mThread;
};

} // namespace

// A page's text as a browser would set it, and the body colour its inline styles give.
TEST(WebPageText, DropsTagsScriptsAndStylesDecodesEntitiesAndBreaksBlocks)
{
    struct Case
    {
        const char* mHtml;
        const char* mText;
        // Empty means that no inline style set a body colour, which is not the same as a style
        // that sets black.
        std::optional<Color> mColor;
    };
    // The end of one block and the start of the next make a single line break, while two br tags
    // in a row leave an empty line. Numeric references to 0, to a surrogate (0xD800) or past the
    // last code point (99999999) become U+FFFD; "&#;" and names that are not decoded, such as
    // "&bogus;", stay as written. A "<" that starts no tag is text, but an unclosed tag at the end
    // is dropped.
    const Case cases[] = {
        {"<b>Caf&eacute;</b> &amp; <i>bar</i>", "Caf&eacute; & bar", std::nullopt},
        {"<p>One</p><p>Two</p>Three<br>Four<br/><br>Five", "One\nTwo\nThree\nFour\n\nFive", std::nullopt},
        {"  lots \n of\t\tspace  <div> in </div>  ", "lots of space\nin", std::nullopt},
        {"<script>document.write('<p>x</p>')</script>A<SCRIPT type=x>if (a<b) {}</SCRIPT>B", "AB", std::nullopt},
        {"<style>p{}</style>visible<!-- <p>hidden</p> -->", "visible", std::nullopt},
        {"&lt;tag&gt; &quot;q&quot; &apos;a&apos; &#65;&#x42;&#X43; x&nbsp;y", "<tag> \"q\" 'a' ABC x\u00a0y",
         std::nullopt},
        {"&#0; &#xD800; &#99999999; &#; &bogus; & alone", "\ufffd \ufffd \ufffd &#; &bogus; & alone",
         std::nullopt},
        {"a < b > c <3", "a < b > c <3", std::nullopt},
        {"<ul><li>one</li><li>two</li></ul><h1>Head</h1>tail", "one\ntwo\nHead\ntail", std::nullopt},
        {"<head><title>T</title><style type=\"text/css\">body{color:#3b3f43;}</style></head><body "
         "dir='auto'>Hi</body>",
         "Hi", pageRgb(0x3b3f43)},
        {"<style>BODY { Color : #FF000080 !important }</style>x", "x", Color{1.0, 0.0, 0.0, 128.0 / 255.0}},
        {"<style>/* body{color:red} */ p, body { color: navy; } body{color:notacolour}</style>x", "x",
         pageRgb(0x000080)},
        {"<style>body{color:#abc}</style><style>div{color:red}</style>x", "x", pageRgb(0xaabbcc)},
        {"<style>bodyx{color:red} body{background:red}</style>x", "x", std::nullopt},
        {"<p>unclosed <b", "unclosed", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mHtml);
        const WebPageText page = WebPageText::fromHtml(c.mHtml);
        EXPECT_EQ(page.mText, c.mText);
        std::optional<Color> color;
        // A later source replaces the colour only if it gives one: "body{color:#abc}" followed by
        // "div{color:red}" leaves 0xaabbcc. Linked sources are passed over because their text is
        // an address, not style rules.
        for (const WebPageText::StyleSource& source : page.mStyles)
            if (auto body = platform::bodyColorFromStyle(source.mText); !source.mLinked && body)
                color = body;
        EXPECT_EQ(color, c.mColor);
    }
    // Sources keep the page's order, which decides which style wins. The icon link is no style
    // sheet, so three elements give two sources.
    const WebPageText linked =
        WebPageText::fromHtml("<link rel='stylesheet' type='text/css' href='tolvane.css'><link rel=icon "
                              "href=i.png><style>body{}</style>");
    // Has to be an ASSERT: the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(linked.mStyles.size(), 2u);
    EXPECT_TRUE(linked.mStyles[0].mLinked);
    EXPECT_EQ(linked.mStyles[0].mText, "tolvane.css");
    EXPECT_FALSE(linked.mStyles[1].mLinked);
}

// The linked sheet is read from inside the base folder only; an inline style after it wins; a sheet named
// by a path that leaves the folder, by any route, is not read.
TEST(WebView, ReadsOnlyTheStyleSheetInsideItsBaseFolder)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("bundle/css"));
    dir.write("bundle/tolvane.css", "body { color: #00ff00 }");
    dir.write("bundle/css/nested.css", "body { color: #0000ff }");
    // Each sheet outside the folder is red and each one inside is green or blue, so a wrong read
    // shows up as a colour other than the expected black.
    dir.write("outside.css", "body { color: #ff0000 }");
    // By name this sheet lies inside the folder; only following the link shows that its target is
    // outside.
    fs::create_symlink(dir.file("outside.css"), dir.file("bundle/escape.css"));
    // The same by way of a directory: "up/outside.css" has no ".." in it and still ends at the
    // sheet above the folder.
    fs::create_directory_symlink(dir.file(""), dir.file("bundle/up"));
    struct Case
    {
        std::string mHref;
        Color mColor;
    };
    const Case cases[] = {
        {"tolvane.css", pageRgb(0x00ff00)},
        {"css/nested.css", pageRgb(0x0000ff)},
        {"../outside.css", kPageBlack},
        {"css/../../outside.css", kPageBlack},
        {dir.file("outside.css"), kPageBlack},
        {"file://" + dir.file("outside.css"), kPageBlack},
        {"escape.css", kPageBlack},
        {"up/outside.css", kPageBlack},
        {"missing.css", kPageBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mHref);
        WebViewFixture fixture;
        fixture.mView->loadHtmlString("<link rel='stylesheet' href='" + c.mHref + "'>Text", dir.file("bundle"));
        // A sheet that is refused or missing does not fail the load: the page finishes with its
        // text and falls back to black.
        EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
        EXPECT_EQ(fixture.mView->getPageText(), "Text");
        EXPECT_EQ(fixture.mView->getPageTextColor(), c.mColor);
    }
    WebViewFixture fixture;
    // Both sheets apply here: the linked one says green, the inline one after it 3B3F43 with alpha
    // FF. FF is 255/255, so the result equals the opaque colour expected below.
    fixture.mView->loadHtmlString(
        "<html><head><link rel='stylesheet' type='text/css' href='tolvane.css'><style type=\"text/css\">"
        "body{color:#3B3F43FF;}</style></head><body dir='auto'>Desk &amp; chairs</body></html>",
        dir.file("bundle"));
    EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
    EXPECT_EQ(fixture.mView->getPageText(), "Desk & chairs");
    EXPECT_EQ(fixture.mView->getPageTextColor(), pageRgb(0x3b3f43));
}

// Failures found before anything loads are reported like any other, on a later turn, never inside the call.
TEST(WebView, ReportsFailuresBeforeTheLoadOnALaterTurn)
{
    TempDir dir;
    dir.write("file.txt", "not a folder");
    struct Case
    {
        // For the rows with an unreadable base this holds the HTML to show, not an address.
        std::string mUrl;
        std::string mBase;
        int mCode;
    };
    const Case cases[] = {
        {"", "", WebView::eBadUrl},
        {"ftp://127.0.0.1/a", "", WebView::eBadUrl},
        {"file:///etc/passwd", "", WebView::eBadUrl},
        {"javascript:alert(1)", "", WebView::eBadUrl},
        {"http://", "", WebView::eBadUrl},
        {"http://host/a page", "", WebView::eBadUrl},
        {"<html>", dir.file("missing"), WebView::eUnreadableBase},
        {"<html>", dir.file("file.txt"), WebView::eUnreadableBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mUrl + " " + c.mBase);
        WebViewFixture fixture;
        // The expected code picks the call, since only loadHtmlString takes a base folder.
        if (c.mCode == WebView::eUnreadableBase)
            fixture.mView->loadHtmlString(c.mUrl, c.mBase);
        else
            fixture.mView->loadUrl(c.mUrl);
        // The loop has not turned since the call, so an event seen here could only have been sent
        // from inside it.
        EXPECT_TRUE(fixture.mLog->mEvents.empty());
        EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"fail " + std::to_string(c.mCode)});
        EXPECT_FALSE(fixture.mView->isLoading());
    }
    // A replaced or stopped load says nothing; "about:blank" clears the page.
    WebViewFixture fixture;
    // Three loads start with no turn of the loop between them. The middle one would report a bad
    // address if it were not replaced, so a single "finish" shows that only the last one spoke.
    fixture.mView->loadHtmlString("first", dir.file(""));
    fixture.mView->loadUrl("gopher://x");
    fixture.mView->loadHtmlString("second", dir.file(""));
    EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
    EXPECT_EQ(fixture.mView->getPageText(), "second");
    fixture.mView->loadUrl("about:blank");
    // Stopped before the loop turns, the blank page neither reports nor clears the text: still one
    // event and still "second".
    fixture.mView->stopLoading();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fixture.mLog->mEvents.size(), 1u);
    EXPECT_EQ(fixture.mView->getPageText(), "second");
    // The same load left to run gives the second event and empties the text.
    fixture.mView->loadUrl("about:blank");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fixture.mLog->mEvents.size(), 2u);
    EXPECT_EQ(fixture.mView->getPageText(), "");
}

// A page from the web: shown when it comes whole with a 2xx status; a 404 or a hung-up connection fail.
TEST(WebViewOverHttpTransport, LoadsAPageAndFailsOnAnErrorStatusOrADroppedConnection)
{
    TempDir dir;
    dir.write("page.html",
              "<html><style>body{color:#112233}</style><body><p>Opening hours</p>9&ndash;17</body></html>");
    LocalHttpServer server(dir.file(""));
    {
        WebViewFixture fixture;
        fixture.mView->loadUrl(server.url("page.html"));
        // Loading is already true when the call returns, before the loop has turned.
        EXPECT_TRUE(fixture.mView->isLoading());
        EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
        EXPECT_EQ(fixture.mView->getPageText(), "Opening hours\n9\u201317");
        EXPECT_EQ(fixture.mView->getPageTextColor(), pageRgb(0x112233));
    }
    {
        WebViewFixture fixture;
        fixture.mView->loadUrl(server.url("missing.html"));
        EXPECT_EQ(fixture.waitForReport(),
                  std::vector<std::string>{"fail " + std::to_string(WebView::eHttpStatus)});
        // The body that came with the 404 is not shown as the page.
        EXPECT_EQ(fixture.mView->getPageText(), "");
    }
    HangingUpServer hangingUp;
    WebViewFixture fixture;
    // No status ever arrives here, so the code is eLoadFailed and not eHttpStatus.
    fixture.mView->loadUrl(hangingUp.url());
    EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"fail " + std::to_string(WebView::eLoadFailed)});
}

// Links, refreshes, frames, images, scripts and style sheets of a fetched page are never requested, and a view
// that goes away while its page loads hears nothing of it.
TEST(WebViewOverHttpTransport, FollowsNothingInsideThePage)
{
    TempDir dir;
    dir.write("page.html",
              "<html><head><meta http-equiv='refresh' content='0; url=/other.html'>"
              "<link rel='stylesheet' href='style.css'><script src='app.js'></script></head>"
              "<body><a href='/other.html'>Other</a><iframe src='/frame.html'></iframe><img src='pic.png'>"
              "<form action='/post'></form></body></html>");
    dir.write("other.html", "<p>Other page</p>");
    const std::string log = dir.file("requests.log");
    LocalHttpServer server(dir.file(""), LocalHttpServer::Control{log, ""});
    WebViewFixture fixture;
    fixture.mView->loadUrl(server.url("page.html"));
    EXPECT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
    EXPECT_EQ(fixture.mView->getPageText(), "Other");
    platform::TouchList touches;
    // Touches on the view must not follow the page's link either; the request log read below would
    // show it.
    fixture.mView->touchesBegan(touches);
    fixture.mView->touchesEnded(touches);
    // The condition is never true, so the loop runs for the full half second and a stray request
    // has time to reach the log.
    RunLoop::main().runUntil([] { return false; }, 500ms);
    std::ifstream stream(log);
    std::stringstream requests;
    requests << stream.rdbuf();
    // Compared whole, so one more request of any kind would add a line and fail.
    EXPECT_EQ(requests.str(), "GET /page.html\n");
    EXPECT_EQ(fixture.mLog->mEvents.size(), 1u);

    auto gone = std::make_shared<WebView>();
    gone->setDelegate(fixture.mLog);
    gone->loadUrl(server.url("other.html"));
    // Lets go of the view with its load under way and no turn of the loop in between. The page
    // exists, so a view that lived on would add a "finish" to the shared log.
    gone.reset();
    RunLoop::main().runUntil([] { return false; }, 500ms);
    EXPECT_EQ(fixture.mLog->mEvents.size(), 1u);
}

// The page's text is painted from the top, in the colour of the page's body and in no other.
TEST(WebView, PaintsThePageTextInTheBodyColourFromTheTop)
{
    TempDir dir;
    platform::Window window(platform::Rect{{0, 0}, {200, 100}});
    // At scale 1 a point is one pixel, so the picture is 200 wide and the row limit below can be
    // read as points.
    window.setContentScaleFactor(1.0);
    window.setBackgroundColor(Color{1, 1, 1, 1});
    WebViewFixture fixture;
    fixture.mView->setFrame(platform::Rect{{0, 0}, {200, 100}});
    window.addSubview(fixture.mView);
    fixture.mView->loadHtmlString("<style>body{color:#ff0000}</style><script>paint('black')</script>Menu",
                                  dir.file(""));
    ASSERT_EQ(fixture.waitForReport(), std::vector<std::string>{"finish"});
    const platform::Image picture = platform::Snapshot::capture(window);
    ASSERT_EQ(picture.mWidth, 200);
    int red = 0;
    int lowestRed = 0;
    int other = 0;
    for (int y = 0; y < picture.mHeight; ++y) {
        for (int x = 0; x < picture.mWidth; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                continue;
            // Antialiased edges blend red into white: green and blue stay equal and red stays full.
            if (p[0] > 240 && p[1] == p[2]) {
                ++red;
                // Rows count downwards, so the largest y is the lowest row with text.
                lowestRed = std::max(lowestRed, y);
            } else {
                // Text drawn in black, the colour named in the script, would be counted here.
                ++other;
            }
        }
    }
    // Without this a blank picture would pass the two checks below.
    EXPECT_GT(red, 40);
    EXPECT_EQ(other, 0);
    EXPECT_LT(lowestRed, 40);
}
