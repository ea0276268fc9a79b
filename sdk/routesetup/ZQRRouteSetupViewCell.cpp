/*
 * Builds both kinds of list row in code and registers each builder under an interface file name,
 * so that a row is obtained by loading that name. A make call offers empty local pointers as
 * outlets, has loadSetupRow register the builders and load the file, then moves the filled
 * pointers into the row. The strings tie the halves together: a name given to connectOutlet in a
 * builder has to be the one given to addOutlet in the matching make.
 */
#include "sdk/routesetup/ZQRRouteSetupViewCell.h"

#include "platform/controls/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"

#include <iostream>
#include <mutex>
#include <vector>

using platform::ImageView;
using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::Label;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;

namespace {

// Both builders use the height and the icon size, so the icons of the two kinds of row line up. A
// 36 point icon centred in a 64 point row leaves 14 points above and below it.
constexpr double mscSetupRowHeight = 64.0;
constexpr double mscSetupIconSize = 36.0;
constexpr double mscSetupRemoveSize = 32.0;

std::shared_ptr<Label> setupRowLabel(double fontSize, bool bold)
{
    auto label = std::make_shared<Label>();
    label->setFontSize(fontSize);
    label->setBold(bold);
    return label;
}

// Icon on the leading side, name over building and floor, the remove button on the trailing side.
std::vector<std::shared_ptr<View>> buildSetupCell(InterfaceBuilder& builder)
{
    // The reuse identifier is fixed here, inside the builder, which is why make has no use for the
    // one it is given.
    auto cell = std::make_shared<ZQRRouteSetupViewCell>(ZQRRouteSetupViewCell::mscReuseIdentifier);
    // The width of 320 is only a starting value: the constraints below hang on the content view's
    // edges, so the parts follow when the row is given another width.
    cell->setFrame(Rect{{0, 0}, {320, mscSetupRowHeight}});
    cell->setAccessibilityIdentifier("zqr.routeSetup.row");
    View& content = cell->getContentView();
    auto image = std::make_shared<ImageView>();
    image->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    auto place = setupRowLabel(16, true);
    auto building = setupRowLabel(13, false);
    auto floor = setupRowLabel(13, false);
    auto remove = std::make_shared<platform::Button>();
    remove->setAccessibilityIdentifier("zqr.routeSetup.remove");
    place->setAccessibilityIdentifier("zqr.routeSetup.place");
    building->setAccessibilityIdentifier("zqr.routeSetup.building");
    floor->setAccessibilityIdentifier("zqr.routeSetup.floor");
    // All parts are direct subviews of the content view. loadSetupRow walks only that one level,
    // so a part nested deeper would not have its autoresizing flag cleared.
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{image, place, building, floor, remove})
        content.addSubview(view);
    // With a content width of 320 the icon spans 12 to 48, the remove button 276 to 308 and the
    // name 60 to 268. The name is pinned on both sides, while the floor label only has an upper
    // limit at its trailing edge, so it can end right after its text.
    LayoutConstraint::activate({
        image->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 12),
        image->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(mscSetupIconSize),
        image->heightAnchor().constraintEqualToConstant(mscSetupIconSize),
        place->leadingAnchor().constraintEqualTo(image->trailingAnchor(), 12),
        place->trailingAnchor().constraintEqualTo(remove->leadingAnchor(), -8),
        place->topAnchor().constraintEqualTo(content.topAnchor(), 10),
        building->leadingAnchor().constraintEqualTo(place->leadingAnchor()),
        building->topAnchor().constraintEqualTo(place->bottomAnchor(), 4),
        floor->leadingAnchor().constraintEqualTo(building->trailingAnchor(), 8),
        floor->topAnchor().constraintEqualTo(building->topAnchor()),
        floor->trailingAnchor().constraintLessThanOrEqualTo(remove->leadingAnchor(), -8),
        remove->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -12),
        remove->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        remove->widthAnchor().constraintEqualToConstant(mscSetupRemoveSize),
        remove->heightAnchor().constraintEqualToConstant(mscSetupRemoveSize),
    });
    builder.connectOutlet("mImageView", image);
    builder.connectOutlet("mPlaceLabel", place);
    builder.connectOutlet("mBuildingTextLabel", building);
    builder.connectOutlet("mFloorTextLabel", floor);
    builder.connectOutlet("mRemoveItem", remove);
    // The cell is the only top-level view, as loadSetupRow looks at the first one and expects it
    // to be the row.
    return {cell};
}

std::vector<std::shared_ptr<View>> buildSetupEmptyCell(InterfaceBuilder& builder)
{
    auto cell = std::make_shared<ZQRRouteSetupViewEmptyCell>(ZQRRouteSetupViewEmptyCell::mscReuseIdentifier);
    cell->setFrame(Rect{{0, 0}, {320, mscSetupRowHeight}});
    View& content = cell->getContentView();
    auto image = std::make_shared<ImageView>();
    image->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    auto info = setupRowLabel(15, false);
    content.addSubview(image);
    content.addSubview(info);
    // There is no button on this row, so the line of information runs up to the trailing margin:
    // 60 to 308 at a content width of 320.
    LayoutConstraint::activate({
        image->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 12),
        image->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(mscSetupIconSize),
        image->heightAnchor().constraintEqualToConstant(mscSetupIconSize),
        info->leadingAnchor().constraintEqualTo(image->trailingAnchor(), 12),
        info->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -12),
        info->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
    });
    builder.connectOutlet("mImageView", image);
    builder.connectOutlet("mInfoLabel", info);
    return {cell};
}

// The file's first top-level view, when it is a row of the class; its content's parts placed by
// constraints only.
template <class Cell> std::shared_ptr<Cell> loadSetupRow(const char* file, const InterfaceOwner& outlets)
{
    // Registering here, ahead of the load, means neither make depends on its caller having
    // registered the files.
    ZQRRouteSetupViewCell::registerInterfaceFiles();
    std::string error;
    const auto views = InterfaceFiles::shared().load(file, outlets, error);
    // Three failures end in the same null row: the load gave nothing, it gave an empty list, or
    // the first view is of another class.
    std::shared_ptr<Cell> row =
        views && !views->empty() ? std::dynamic_pointer_cast<Cell>(views->front()) : std::shared_ptr<Cell>();
    if (!row) {
        // The error text can be empty, for example when the load worked but the view has the wrong
        // class, so the colon is written only when text follows it.
        std::cerr << "ZQRRouteSetupView: cannot load " << file << (error.empty() ? "" : ": ") << error
                  << std::endl;
        return nullptr;
    }
    // With the flag left on, a part's frame would be turned into constraints of its own, which
    // would compete with those set by the builder.
    for (const std::shared_ptr<View>& view : row->getContentView().getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return row;
}

} // namespace

void ZQRRouteSetupViewCell::registerInterfaceFiles()
{
    static std::once_flag once;
    // Repeated calls do nothing after the first that completes, and calls from several threads
    // register the files once. Both files are registered together, whichever row is made first.
    std::call_once(once, [] {
        InterfaceFiles& files = InterfaceFiles::shared();
        files.registerFile(ZQRRouteSetupViewCell::mscInterfaceFile, buildSetupCell);
        files.registerFile(ZQRRouteSetupViewEmptyCell::mscInterfaceFile, buildSetupEmptyCell);
    });
}

std::shared_ptr<ZQRRouteSetupViewCell> ZQRRouteSetupViewCell::make(const std::string&)
{
    // The row does not exist until the load returns, so the outlets are collected in locals. They
    // have to stay in place until then, because the load fills them through the owner.
    std::shared_ptr<ImageView> image;
    std::shared_ptr<Label> place;
    std::shared_ptr<Label> building;
    std::shared_ptr<Label> floor;
    std::shared_ptr<platform::Button> remove;
    InterfaceOwner outlets;
    outlets.addOutlet("mImageView", image);
    outlets.addOutlet("mPlaceLabel", place);
    outlets.addOutlet("mBuildingTextLabel", building);
    outlets.addOutlet("mFloorTextLabel", floor);
    outlets.addOutlet("mRemoveItem", remove);
    std::shared_ptr<ZQRRouteSetupViewCell> row = loadSetupRow<ZQRRouteSetupViewCell>(mscInterfaceFile, outlets);
    if (!row)
        return nullptr;
    row->mImageView = std::move(image);
    row->mPlaceLabel = std::move(place);
    row->mBuildingTextLabel = std::move(building);
    row->mFloorTextLabel = std::move(floor);
    row->mRemoveItem = std::move(remove);
    if (row->mRemoveItem) {
        // The button is the row's: the row outlives every tap on it.
        ZQRRouteSetupViewCell* self = row.get();
        // The stored action is read at the moment of the tap, so setRemoveAction can replace it on
        // a reused row without adding a second action to the button. An empty action makes the tap
        // do nothing. Capturing a shared pointer to the row instead would close a cycle of row,
        // button and action, and the row would never be freed.
        row->mRemoveItem->addAction([self](platform::Button& button) {
            if (self->mRemoveAction)
                self->mRemoveAction(button);
        });
    }
    return row;
}

// Takes the same path as the other row's make, with two outlets and no action to connect. It too
// returns null when loadSetupRow has failed and logged the reason.
std::shared_ptr<ZQRRouteSetupViewEmptyCell> ZQRRouteSetupViewEmptyCell::make(const std::string&)
{
    std::shared_ptr<ImageView> image;
    std::shared_ptr<Label> info;
    InterfaceOwner outlets;
    outlets.addOutlet("mImageView", image);
    outlets.addOutlet("mInfoLabel", info);
    std::shared_ptr<ZQRRouteSetupViewEmptyCell> row =
        loadSetupRow<ZQRRouteSetupViewEmptyCell>(mscInterfaceFile, outlets);
    if (!row)
        return nullptr;
    row->mImageView = std::move(image);
    row->mInfoLabel = std::move(info);
    return row;
}
