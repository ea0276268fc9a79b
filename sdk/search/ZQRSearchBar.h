#pragma once
#include "platform/views/View.h"

#include <memory>
#include <string>

class ZQRResourceManager;
class ZQRSearchBarDelegate;
class ZQRThemeLoader;

namespace platform {
class Button;
class KeyedArchive;
class TextField;
class TextFieldDelegate;
} // namespace platform

// The rounded search bar: an icon button as high as the bar at its leading edge (the main button) and a text
// field beside it, ending mscCornerRadius before the bar's trailing edge. Shown over the map as the search
// button and at the top of the search screen, where the user types. The bar is its field's delegate: it
// reports taps on the icon and text changes by editing to its delegate (held weakly), lets the delegate
// decide whether editing goes on once the field has begun it, and gives the keyboard up when editing ends.
// Colours and the icon come from setTheme; a placeholder set afterwards takes the theme's secondary text
// colour. Laid out by constraints, the bar's own made once at construction. Main thread only.
class ZQRSearchBar : public platform::View
{
public:
    // The bar's corner radius, which is also the gap after the field's trailing edge.
    static constexpr double mscCornerRadius = 22.0;

    // Both run load().
    explicit ZQRSearchBar(const platform::Rect& frame = {});
    explicit ZQRSearchBar(const platform::KeyedArchive& coder);
    ~ZQRSearchBar() override;

    std::shared_ptr<ZQRSearchBarDelegate> getDelegate() const { return mDelegate.lock(); }
    void setDelegate(const std::shared_ptr<ZQRSearchBarDelegate>& delegate) { mDelegate = delegate; }

    // Keeps both (weakly) and colours bar and field; with a resource manager, the named image recoloured
    // with the theme's accent colours becomes the icon once it arrives. Missing colours leave what was set.
    void setTheme(const std::shared_ptr<ZQRThemeLoader>& themeLoader,
                  const std::shared_ptr<ZQRResourceManager>& resourceManager, const std::string& iconImagePath);
    // In the theme's secondary text colour when a theme loader is known; not recoloured by a later setTheme.
    void setPlaceholder(const std::string& placeholder);
    // Sends no text change.
    void setText(const std::string& text);
    std::string getText() const;
    // Passed on to the field (keyboard up or down), with its answer.
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Styling the search screens do not use: a drop shadow (elevation 2), alpha 0.9, and a blur view behind
    // everything, with clear bar and field.
    void addShadowEffect();
    void addTransparency();
    void addBlurEffect();

    // The field's and the icon's events.
    void didSelectMainButton();
    void textFieldDidChange();
    void textFieldDidBeginEditing();
    void textFieldDidEndEditing();

    const std::shared_ptr<platform::Button>& getMSearchIcon() const { return mSearchIcon; }
    const std::shared_ptr<platform::TextField>& getMSearchField() const { return mSearchField; }

    const char* getClassName() const override { return "ZQRSearchBar"; }

private:
    void load();

    std::weak_ptr<ZQRSearchBarDelegate> mDelegate;
    std::shared_ptr<platform::Button> mSearchIcon;
    std::shared_ptr<platform::TextField> mSearchField;
    // The field's delegate, forwarding to the bar; the field holds it weakly.
    std::shared_ptr<platform::TextFieldDelegate> mFieldDelegate;
    // What the icon's and the field's actions reach the bar through: the window keeps the view a touch began
    // on, so they may outlive the bar while a finger is down.
    std::shared_ptr<ZQRSearchBar*> mSelf;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
};
