/*
 * Builds a search bar from an icon button and a text field, and passes their events to a weakly
 * held delegate. Both constructors run load(), which creates the two controls, so the other
 * methods use them without a null check. Taps, text changes and the start of editing go from the
 * control to a method of the bar and on to the delegate, or nowhere when there is none. Calls such
 * as setText and becomeFirstResponder go straight to the field. Call setTheme before
 * setPlaceholder, because the placeholder's colour is looked up only when its text is set.
 */
#include "sdk/search/ZQRSearchBar.h"

#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/layout/LayoutConstraint.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/search/ZQRSearchBarDelegate.h"
#include "sdk/views/ZQRElevation.h"

#include <optional>

namespace {

constexpr float kShadowElevation = 2.0f;
constexpr double kTransparentAlpha = 0.9;

// The field's delegate: the bar's begin and end of editing.
class FieldDelegate : public platform::TextFieldDelegate
{
public:
    explicit FieldDelegate(ZQRSearchBar& bar) : mBar(bar) {}
    void textFieldDidBeginEditing(platform::TextField&) override { mBar.textFieldDidBeginEditing(); }
    void textFieldDidEndEditing(platform::TextField&) override { mBar.textFieldDidEndEditing(); }

private:
    // A plain reference that does not keep the bar alive, which is why the bar's destructor takes
    // this delegate off the field.
    ZQRSearchBar& mBar;
};

} // namespace

ZQRSearchBar::ZQRSearchBar(const platform::Rect& frame) : platform::View(frame)
{
    load();
}

ZQRSearchBar::ZQRSearchBar(const platform::KeyedArchive& coder) : platform::View(coder)
{
    load();
}

ZQRSearchBar::~ZQRSearchBar()
{
    // A field that outlives the bar (held by a touch) reaches no bar.
    mSearchField->setDelegate(nullptr);
}

void ZQRSearchBar::load()
{
    setTranslatesAutoresizingMaskIntoConstraints(false);
    setClipsToBounds(true);
    setCornerRadius(mscCornerRadius);
    // The bar keeps the only lasting strong reference, so the pointer goes when the bar does. The
    // actions below capture the weak copy: after that, lock() gives null and they do nothing.
    mSelf = std::make_shared<ZQRSearchBar*>(this);
    const std::weak_ptr<ZQRSearchBar*> self = mSelf;

    mSearchIcon = std::make_shared<platform::Button>();
    mSearchIcon->setTranslatesAutoresizingMaskIntoConstraints(false);
    mSearchIcon->setClipsToBounds(true);
    mSearchIcon->addAction([self](platform::Button&) {
        if (const std::shared_ptr<ZQRSearchBar*> bar = self.lock())
            (*bar)->didSelectMainButton();
    });

    mSearchField = std::make_shared<platform::TextField>();
    mSearchField->setTranslatesAutoresizingMaskIntoConstraints(false);
    mSearchField->setClipsToBounds(true);
    // Goes to the field without a colour, as no theme loader is known during construction.
    mSearchField->setPlaceholder(ZQRMapView::localizedString("LocatePlaceView.Search", ""));
    mSearchField->setReturnKeyType(platform::TextField::ReturnKeyType::eSearch);
    mSearchField->setClearButtonMode(platform::TextField::ClearButtonMode::eAlways);
    mSearchField->addEditingChangedAction([self](platform::TextField&) {
        if (const std::shared_ptr<ZQRSearchBar*> bar = self.lock())
            (*bar)->textFieldDidChange();
    });
    // Has to be stored in a member: with only the field's weak reference, the delegate would be
    // gone when load() returns.
    mFieldDelegate = std::make_shared<FieldDelegate>(*this);
    mSearchField->setDelegate(mFieldDelegate);

    // Made once: the constraints stay with the bar wherever it is put.
    addSubview(mSearchIcon);
    addSubview(mSearchField);
    // Needs both controls to be subviews already, since the constraints tie them to the bar. In a
    // bar 300 wide and 44 high the icon is 44 by 44, and the field runs from 44 to 300 - 22 = 278,
    // so it is 234 wide.
    platform::LayoutConstraint::activate({
        mSearchIcon->topAnchor().constraintEqualTo(topAnchor()),
        mSearchIcon->leadingAnchor().constraintEqualTo(leadingAnchor()),
        mSearchIcon->bottomAnchor().constraintEqualTo(bottomAnchor()),
        mSearchIcon->widthAnchor().constraintEqualTo(mSearchIcon->heightAnchor()),
        mSearchField->centerYAnchor().constraintEqualTo(centerYAnchor()),
        mSearchField->leadingAnchor().constraintEqualTo(mSearchIcon->trailingAnchor()),
        mSearchField->trailingAnchor().constraintEqualTo(trailingAnchor(), -mscCornerRadius),
    });
}

void ZQRSearchBar::setTheme(const std::shared_ptr<ZQRThemeLoader>& themeLoader,
                            const std::shared_ptr<ZQRResourceManager>& resourceManager,
                            const std::string& iconImagePath)
{
    // Stored before the null check, so a null loader also replaces the earlier one: colours
    // already shown stay, but a later setPlaceholder uses no theme colour.
    mThemeLoader = themeLoader;
    mResourceManager = resourceManager;
    if (!themeLoader)
        return;
    if (const std::optional<platform::Color> light = themeLoader->colorPrimaryLight()) {
        setBackgroundColor(*light);
        mSearchField->setBackgroundColor(*light);
    }
    if (const std::optional<platform::Color> text = themeLoader->textColorPrimary())
        mSearchField->setTextColor(*text);
    if (!resourceManager)
        return;
    const std::optional<platform::Color> foreground = themeLoader->colorAccentInverse();
    const std::optional<platform::Color> background = themeLoader->colorAccent();
    const std::optional<platform::Color> stroke = themeLoader->textColorSecondary();
    // The image request takes all three colours, so if one is missing the icon stays as it was.
    // The bar and text colours above are applied independently of each other.
    if (!foreground || !background || !stroke)
        return;
    // The button, not the bar: the image may come after the bar has gone.
    const std::weak_ptr<platform::Button> icon = mSearchIcon;
    resourceManager->getImage(iconImagePath, *foreground, *background, *stroke,
                              [icon](const ZQRResourceManager::ImagePtr& image) {
                                  // A null image leaves the current icon in place.
                                  if (const std::shared_ptr<platform::Button> shown = icon.lock(); shown && image)
                                      shown->setImage(*image, platform::Button::State::eNormal);
                              });
}

void ZQRSearchBar::setPlaceholder(const std::string& placeholder)
{
    const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock();
    // Empty both when the loader is gone and when the theme lacks the colour, so one test covers
    // both cases.
    const std::optional<platform::Color> colour =
        themeLoader ? themeLoader->textColorSecondary() : std::optional<platform::Color>();
    if (colour)
        mSearchField->setPlaceholder(placeholder, *colour);
    else
        mSearchField->setPlaceholder(placeholder);
}

void ZQRSearchBar::setText(const std::string& text)
{
    mSearchField->setText(text);
}

std::string ZQRSearchBar::getText() const
{
    return mSearchField->getText();
}

bool ZQRSearchBar::becomeFirstResponder()
{
    return mSearchField->becomeFirstResponder();
}

bool ZQRSearchBar::resignFirstResponder()
{
    return mSearchField->resignFirstResponder();
}

void ZQRSearchBar::addShadowEffect()
{
    ZQRElevation::setElevation(*this, kShadowElevation);
}

void ZQRSearchBar::addTransparency()
{
    // Applies to the icon and field too, and lasts until addBlurEffect sets the alpha back to 1.
    setAlpha(kTransparentAlpha);
}

void ZQRSearchBar::addBlurEffect()
{
    setAlpha(1.0);
    const platform::Color clear{0.0, 0.0, 0.0, 0.0};
    // The view added below lies behind the field, so a coloured field would cover it. A later
    // setTheme with a primary light colour paints both again.
    setBackgroundColor(clear);
    mSearchField->setBackgroundColor(clear);
    // The platform has no blur: a plain view stands in for it.
    auto blur = std::make_shared<platform::View>(getBounds());
    // Sized from the bar's current bounds, then follows its size by autoresizing, so it needs no
    // constraints of its own.
    blur->setAutoresizingMask(platform::View::eFlexibleWidth | platform::View::eFlexibleHeight);
    blur->setCornerRadius(mscCornerRadius);
    blur->setClipsToBounds(true);
    // Index 0 puts it behind the icon and field that load() added; on top it would hide them.
    insertSubview(std::move(blur), 0);
}

void ZQRSearchBar::didSelectMainButton()
{
    // The locked pointer keeps the delegate alive until the call returns.
    if (const std::shared_ptr<ZQRSearchBarDelegate> delegate = getDelegate())
        delegate->searchBarMainButtonClicked(*this);
}

void ZQRSearchBar::textFieldDidChange()
{
    if (const std::shared_ptr<ZQRSearchBarDelegate> delegate = getDelegate())
        delegate->searchBarTextDidChange(*this, mSearchField->getText());
}

void ZQRSearchBar::textFieldDidBeginEditing()
{
    const std::shared_ptr<ZQRSearchBarDelegate> delegate = getDelegate();
    if (!delegate)
        return;
    const std::optional<bool> answer = delegate->searchBarShouldBeginEditing(*this);
    // No answer is not the same as false: it returns here, before either responder call.
    if (!answer)
        return;
    // Editing has already begun, so false has to end it rather than prevent it.
    if (*answer)
        mSearchField->becomeFirstResponder();
    else
        mSearchField->resignFirstResponder();
}

void ZQRSearchBar::textFieldDidEndEditing()
{
    // Handled within the bar; the delegate is not told that editing has ended.
    mSearchField->resignFirstResponder();
}
