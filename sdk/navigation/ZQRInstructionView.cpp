/*
 * Builds one instruction row in code, an icon with up to two lines of text beside it, and offers
 * it under an interface file's name, so that loading that name runs the builder below. make()
 * registers the builder, lets a temporary owner receive the two outlets during the load, and then
 * passes them to the view the load produced. The outlet names tie the builder to addOutlets(), so
 * both have to spell them alike. A view is handed out only with both outlets set.
 */
#include "sdk/navigation/ZQRInstructionView.h"

#include "platform/layout/LayoutConstraint.h"
#include "platform/views/ImageView.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"

#include <iostream>
#include <mutex>

using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;

namespace {

constexpr double mscInstructionFileWidth = 320.0;
constexpr double mscInstructionFileHeight = 60.0;

// At the file's size of 320 by 60 the icon spans 8 to 48, the text starts at 48 + 8 * 1.5 = 60 and
// ends at 320 - 8 = 312, which gives it 252 points. Extra width goes to the text, as the icon's
// side is fixed.
std::vector<std::shared_ptr<View>> buildInstructionView(InterfaceBuilder& builder)
{
    auto view =
        std::make_shared<ZQRInstructionView>(Rect{{0, 0}, {mscInstructionFileWidth, mscInstructionFileHeight}});
    auto icon = std::make_shared<platform::ImageView>();
    icon->setContentMode(platform::ImageView::ContentMode::eScaleAspectFit);
    auto description = std::make_shared<platform::Label>();
    description->setFontSize(15);
    description->setNumberOfLines(2);
    // A long text gives way before the icon does.
    description->setContentCompressionResistancePriority(platform::LayoutPriority::kDefaultLow,
                                                         platform::LayoutAxis::eHorizontal);
    view->addSubview(icon);
    view->addSubview(description);
    // Otherwise constraints derived from the autoresizing masks would compete with the ones
    // activated below.
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    description->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({
        icon->leadingAnchor().constraintEqualTo(view->leadingAnchor(), ZQRInstructionView::mscMargin),
        icon->centerYAnchor().constraintEqualTo(view->centerYAnchor()),
        icon->widthAnchor().constraintEqualToConstant(ZQRInstructionView::mscIconSide),
        icon->heightAnchor().constraintEqualToConstant(ZQRInstructionView::mscIconSide),
        description->leadingAnchor().constraintEqualTo(icon->trailingAnchor(),
                                                       ZQRInstructionView::mscMargin * 1.5),
        description->trailingAnchor().constraintEqualTo(view->trailingAnchor(), -ZQRInstructionView::mscMargin),
        description->topAnchor().constraintEqualTo(view->topAnchor()),
        description->bottomAnchor().constraintEqualTo(view->bottomAnchor()),
    });
    builder.connectOutlet("mDescription", description);
    builder.connectOutlet("mIcon", icon);
    return {view};
}

} // namespace

ZQRInstructionView::ZQRInstructionView(const Rect& frame) : View(frame) {}

void ZQRInstructionView::registerInterfaceFile()
{
    // make() comes through here on each call; the flag lets only the first one register.
    static std::once_flag once;
    std::call_once(once, [] { InterfaceFiles::shared().registerFile(mscInterfaceFile, buildInstructionView); });
}

void ZQRInstructionView::addOutlets(InterfaceOwner& owner)
{
    owner.addOutlet("mDescription", mDescription);
    owner.addOutlet("mIcon", mIcon);
}

std::shared_ptr<ZQRInstructionView> ZQRInstructionView::make()
{
    registerInterfaceFile();
    // The instance made first owns the load; the file's own view, not the owner, is what comes back.
    ZQRInstructionView owner;
    // Has to know the owner's members before the load, during which the builder connects its label
    // and icon by name.
    InterfaceOwner outlets;
    owner.addOutlets(outlets);
    std::string error;
    const auto views = InterfaceFiles::shared().load(mscInterfaceFile, outlets, error);
    std::shared_ptr<ZQRInstructionView> view =
        views && !views->empty() ? std::dynamic_pointer_cast<ZQRInstructionView>(views->front()) : nullptr;
    if (!view || !owner.mDescription || !owner.mIcon) {
        std::cerr << "ZQRInstructionView: cannot load " << mscInterfaceFile << (error.empty() ? "" : ": ") << error
                  << std::endl;
        return nullptr;
    }
    // The owner ends with this call, so the view takes over its references to the label and icon.
    view->mDescription = std::move(owner.mDescription);
    view->mIcon = std::move(owner.mIcon);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const std::shared_ptr<View>& subview : view->getSubviews())
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
