#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/navigation/ZQRInstruction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQRMapRequestSignal;
class ZQRNavigationDisplayRequestSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDao;
class ZQRPlaceDataLoadedSignal;
class ZQRVenueLayout;

namespace QxNavigationModule {
class QxINavigation;
class QxINavigationInstruction;
} // namespace QxNavigationModule

// The texts and icons of the displayed navigation's instructions ("navigationInstructionSource"): on each
// display request it builds the whole list, entry i for engine instruction i, and answers with
// ZQRInstructionsGeneratedSignal, which the navigation controller counts towards readiness and the navigation
// view lists.
//
// A text joins up to three localised parts: what ties the step to the one before (leaving the origin place,
// arriving on a floor, coming out of or into a building, leaving a stop), the action (the corrected
// maneuver's word, with the floor, modality, building or place it leads to), and, for a plain turn that
// follows a plain turn, the first place the engine lists near the instruction. Place names come from the
// place data, floors and buildings from the venue layout, fixed words from the strings table "Quistrel".
//
// An instruction's destination index counts in the route's kept destinations (the routable ones the engine
// request was made of), which the display request carries: the request's own list may hold destinations
// the route computer dropped, and indexing it would name the wrong stop. An index outside the kept list
// names no destination.
//
// Nothing fails: an unknown place reads as "RouteSetupView.PlaceNotAvailable", a place without a name as
// its identifier, a floor without a building or a name as its layer name. Main thread only.
class ZQRNavigationInstructionSource : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationInstructionSource";

    using Navigation = QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>;
    // The text of a strings-table key: the table's text, else the key itself.
    using StringLookup = std::function<std::string(const std::string& key)>;

    ZQRNavigationInstructionSource(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRNavigationInstructionSource() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleMapRequest(const ZQRMapRequestSignal& signal);

    // The full text of instruction `index`: the three parts joined, white space trimmed at both ends, the
    // first character capitalised.
    std::string generateInstruction(const Navigation& navigation, uint32_t index) const;
    // The first two parts; each sets `useNearPlaces` to whether it allows the near-place hint.
    std::string generateInstructionPrecondition(const Navigation& navigation, uint32_t index,
                                                bool& useNearPlaces) const;
    std::string generateInstructionAction(const Navigation& navigation, uint32_t index, bool& useNearPlaces) const;
    // Empty for instruction 0 and for an instruction without near places.
    std::string generateInstructionNear(const Navigation& navigation, uint32_t index) const;

    // The place's name; its identifier when the name is empty; the "place not available" text when the
    // place data does not know it.
    std::string getPlaceNameWithPlaceID(const std::string& placeID) const;
    // The name of the building that has the floor; the layer name when none has it or its name is empty.
    std::string getBuildingNameWithFloorId(const std::string& floorID) const;
    // Whether the instruction runs on the venue's global (outdoor) layer.
    bool isInstructionOutside(const QxNavigationModule::QxINavigationInstruction& instruction) const;

    // Replaces the strings-table lookup (by default the SDK's table "Quistrel"); null restores the default.
    void setStringLookup(StringLookup lookup);

    const std::vector<ZQRInstruction>& getMNavigationInstructions() const { return mNavigationInstructions; }
    const Navigation& getMQxNavigation() const { return mQxNavigation; }
    // Null when none is displayed or the route came without a request.
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }

private:
    std::string text(const std::string& key) const;
    // The kept destination an instruction's leg reaches; null when its index names none.
    const ZQRRouteRequest::Stop*
    destinationOf(const QxNavigationModule::QxINavigationInstruction& instruction) const;
    std::string displayNameOfLayer(const std::string& layerName) const;

    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
    Navigation mQxNavigation;
    std::vector<ZQRInstruction> mNavigationInstructions;
    StringLookup mStringLookup;
};
