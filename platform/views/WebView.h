#pragma once

#include "platform/drawing/Color.h"
#include "platform/runtime/Error.h"
#include "platform/views/View.h"

#include <memory>
#include <string>

namespace platform {

class WebView;

// Told how each load of a web view ends, always on a later turn of the main loop than the call that
// started it. A load replaced by another, stopped, or whose view is gone reports nothing.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidFinish(WebView& webView) = 0;
    virtual void webViewDidFail(WebView& webView, const Error& error) = 0;
};

// Shows a web page as text, there being no HTML engine: the page's text (see WebPageText) in the colour
// its style gives the body, black without one, wrapped in the view's width from the top. It runs no script
// and goes nowhere by itself: links, refreshes, frames and images are not followed, and a touch on the page
// does nothing. The only file it reads besides what it is given is a style sheet the page links, and only
// from inside the page's base folder. Main thread only.
class WebView : public View
{
public:
    static constexpr const char* mscErrorDomain = "WebView";
    enum ErrorCode
    {
        // Not an http, https or "about:blank" address.
        eBadUrl = 1,
        // The base folder of an HTML text is missing, not a folder, or not readable.
        eUnreadableBase = 2,
        // The server answered with a status other than 2xx; the code is in the reason.
        eHttpStatus = 3,
        // No whole answer came: unreachable, dropped, too slow (see mscTimeoutSeconds), or too large.
        eLoadFailed = 4
    };
    // How long an address may take to load, from the connection to the last byte.
    static constexpr long mscTimeoutSeconds = 10;

    explicit WebView(const Rect& frame = {});
    // Stops the load in progress.
    ~WebView() override;

    // The page `html`, whose linked style sheets are looked up in `baseFolder` (none: no sheet is read). A
    // base folder that is missing or unreadable fails the load.
    void loadHtmlString(const std::string& html, const std::string& baseFolder);
    // Fetches the page at `url` (http or https) afresh, bypassing any cache, within mscTimeoutSeconds;
    // "about:blank" is the empty page. Its linked style sheets are not fetched.
    void loadUrl(const std::string& url);
    // The load in progress ends without a report; the page shown stays.
    void stopLoading();
    bool isLoading() const { return mLoad != nullptr; }

    std::shared_ptr<WebViewDelegate> getDelegate() const { return mDelegate.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { mDelegate = delegate; }

    // The text of the page shown (empty before the first load finishes) and its colour.
    const std::string& getPageText() const { return mPageText; }
    const Color& getPageTextColor() const { return mPageColor; }

    void drawContent(Painter& painter) const override;
    const char* getClassName() const override { return "WebView"; }
    std::string getDumpText() const override { return mPageText; }

private:
    struct Load;

    // Starts a new load, replacing the one in progress.
    std::shared_ptr<Load> beginLoad();
    // On a later turn: shows the page and reports the finish, unless the load was replaced meanwhile.
    void finishLater(const std::shared_ptr<Load>& load, std::string text, Color color);
    void failLater(const std::shared_ptr<Load>& load, Error error);
    void finish(const std::shared_ptr<Load>& load, std::string text, Color color);
    void fail(const std::shared_ptr<Load>& load, const Error& error);

    std::weak_ptr<WebViewDelegate> mDelegate;
    std::shared_ptr<Load> mLoad;
    std::string mPageText;
    Color mPageColor{0.0, 0.0, 0.0, 1.0};
};

} // namespace platform
