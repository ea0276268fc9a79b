#include "platform/views/WebView.h"

#include "platform/drawing/Painter.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/WebPageText.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace platform {

namespace webview {

// The page's margin, as a browser gives the body by default, and its text size.
constexpr double kMargin = 8.0;
constexpr double kFontSize = 16.0;
// A style sheet longer than this is not one the page's colour could sensibly come from.
constexpr std::uintmax_t kMaxStyleSheetBytes = 1 << 20;
// Description pages are short; a larger answer fails rather than filling memory.
constexpr std::uint64_t kMaxPageBytes = 8 << 20;

Error makeError(int code, std::string reason)
{
    return Error{WebView::mscErrorDomain, code, std::move(reason)};
}

// Pango takes UTF-8 only; a page in another encoding shows replacement characters instead.
std::string validUtf8(const std::string& text)
{
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// The style sheet `href` names under `base` (a canonical folder), or none when it names anything else: an
// address, an absolute path, a ".." step, or a file that lies outside the folder once links are followed.
std::optional<std::string> readStyleSheet(const std::filesystem::path& base, const std::string& href)
{
    namespace fs = std::filesystem;
    if (href.empty() || href.find(':') != std::string::npos || href.find('\\') != std::string::npos ||
        href.find('?') != std::string::npos || href.find('#') != std::string::npos)
        return std::nullopt;
    const fs::path relative(href);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return std::nullopt;
    for (const fs::path& step : relative)
        if (step == "..")
            return std::nullopt;
    std::error_code error;
    const fs::path resolved = fs::canonical(base / relative, error);
    if (error)
        return std::nullopt;
    const auto [baseEnd, resolvedAt] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd != base.end() || !fs::is_regular_file(resolved, error) ||
        fs::file_size(resolved, error) > kMaxStyleSheetBytes || error)
        return std::nullopt;
    std::ifstream stream(resolved, std::ios::binary);
    if (!stream)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The page's text and the colour of its body; `base` empty: no style sheet is read.
std::pair<std::string, Color> renderPage(const std::string& html, const std::filesystem::path& base)
{
    const WebPageText page = WebPageText::fromHtml(html);
    Color color{0.0, 0.0, 0.0, 1.0};
    for (const WebPageText::StyleSource& source : page.mStyles) {
        std::optional<std::string> style;
        if (!source.mLinked)
            style = source.mText;
        else if (!base.empty())
            style = readStyleSheet(base, source.mText);
        if (!style)
            continue;
        if (const std::optional<Color> body = bodyColorFromStyle(*style))
            color = *body;
    }
    return {validUtf8(page.mText), color};
}

} // namespace webview

struct WebView::Load
{
};

WebView::WebView(const Rect& frame) : View(frame) {}

WebView::~WebView()
{
    stopLoading();
}

std::shared_ptr<WebView::Load> WebView::beginLoad()
{
    mLoad = std::make_shared<Load>();
    return mLoad;
}

void WebView::stopLoading()
{
    mLoad.reset();
}

void WebView::loadHtmlString(const std::string& html, const std::string& baseFolder)
{
    namespace fs = std::filesystem;
    const std::shared_ptr<Load> load = beginLoad();
    std::error_code error;
    const fs::path base = baseFolder.empty() ? fs::path() : fs::canonical(baseFolder, error);
    if (!baseFolder.empty() &&
        (error || !fs::is_directory(base, error) || access(base.c_str(), R_OK | X_OK) != 0)) {
        failLater(load, webview::makeError(eUnreadableBase, "The base folder cannot be read: " + baseFolder));
        return;
    }
    auto [text, color] = webview::renderPage(html, base);
    finishLater(load, std::move(text), color);
}

void WebView::loadUrl(const std::string& url)
{
    const std::shared_ptr<Load> load = beginLoad();
    if (url == "about:blank") {
        finishLater(load, {}, Color{0.0, 0.0, 0.0, 1.0});
        return;
    }
    const std::string scheme = url.substr(0, url.find(':'));
    gchar* down = g_ascii_strdown(scheme.c_str(), gssize(scheme.size()));
    const std::string loweredScheme(down);
    g_free(down);
    const bool web = (loweredScheme == "http" || loweredScheme == "https") &&
                     url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3 &&
                     url.find_first_of(" \t\r\n") == std::string::npos;
    if (!web) {
        failLater(load, webview::makeError(eBadUrl, "Not a web address: " + url));
        return;
    }
    HttpRequest request;
    request.mUrl = url;
    // Always the server's page as it is now: nothing is cached, so there is nothing to bypass but proxies.
    request.mHeaders = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    request.mDeadlineSeconds = mscTimeoutSeconds;
    request.mMaxBodyBytes = webview::kMaxPageBytes;
    std::weak_ptr<Load> weakLoad = load;
    HttpTransport::shared().send(std::move(request), [this, weakLoad, url](HttpResponse response) {
        // On a transport thread: only the main loop may look at the view, and only while the load is its own.
        RunLoop::main().post([this, weakLoad, url, response = std::move(response)] {
            const std::shared_ptr<Load> load = weakLoad.lock();
            if (!load || load != mLoad)
                return;
            if (!response.succeeded()) {
                fail(load, webview::makeError(eLoadFailed, url + ": " + response.mError.mReason));
                return;
            }
            if (response.mStatus < 200 || response.mStatus > 299) {
                fail(load,
                     webview::makeError(eHttpStatus, url + ": HTTP status " + std::to_string(response.mStatus)));
                return;
            }
            auto [text, color] =
                webview::renderPage(std::string(response.mBody.begin(), response.mBody.end()), {});
            finish(load, std::move(text), color);
        });
    });
}

void WebView::finishLater(const std::shared_ptr<Load>& load, std::string text, Color color)
{
    std::weak_ptr<Load> weakLoad = load;
    RunLoop::main().post([this, weakLoad, text = std::move(text), color] {
        if (const std::shared_ptr<Load> current = weakLoad.lock())
            finish(current, text, color);
    });
}

void WebView::failLater(const std::shared_ptr<Load>& load, Error error)
{
    std::weak_ptr<Load> weakLoad = load;
    RunLoop::main().post([this, weakLoad, error = std::move(error)] {
        if (const std::shared_ptr<Load> current = weakLoad.lock())
            fail(current, error);
    });
}

void WebView::finish(const std::shared_ptr<Load>& load, std::string text, Color color)
{
    if (load != mLoad)
        return;
    mLoad.reset();
    mPageText = std::move(text);
    mPageColor = color;
    if (const std::shared_ptr<WebViewDelegate> delegate = mDelegate.lock())
        delegate->webViewDidFinish(*this);
}

void WebView::fail(const std::shared_ptr<Load>& load, const Error& error)
{
    if (load != mLoad)
        return;
    mLoad.reset();
    if (const std::shared_ptr<WebViewDelegate> delegate = mDelegate.lock())
        delegate->webViewDidFail(*this, error);
}

void WebView::drawContent(Painter& painter) const
{
    View::drawContent(painter);
    if (mPageText.empty())
        return;
    TextStyle style;
    style.mFontSize = webview::kFontSize;
    style.mColor = mPageColor;
    style.mLines = 0;
    const double width = getBounds().size.width - 2 * webview::kMargin;
    if (width <= 0.0)
        return;
    const Size size = Painter::measureText(mPageText, style, width);
    painter.drawText(mPageText, Rect{{webview::kMargin, webview::kMargin}, {width, size.height}}, style);
}

} // namespace platform
