#pragma once

#include <list>
#include <string>
#include <vector>

class QxIRoutingSolver;
class QxRouteConverterFactory;

// A place reached from an access node near a position.
struct QxPlaceNearPosition
{
    std::string mPlaceID;
    // Horizontal.
    double mDistance = 0.0;
    // The access node, scene system.
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
};

// The engine module named "Routing": the routing solver over the bundle's routing graph, the names of its
// modalities and attributes, route converters, and the places around a position for navigation. Made by
// the application while a configuration is loaded. Main thread only.
class QxIRoutingModule
{
public:
    virtual ~QxIRoutingModule() = default;

    // "Routing".
    virtual const std::string& getName() const = 0;
    // Made, and the graph loaded, on the first call.
    virtual QxIRoutingSolver* getRoutingSolver() = 0;
    // Made on the first call; owned by the module.
    virtual QxRouteConverterFactory* getRouteConverterFactory() = 0;
    // Sets the time of every use by `modality` of the edges carrying `attribute`; the number changed, 0
    // when a name is unknown.
    virtual int setModalityTimeForAttribute(const std::string& attribute, const std::string& modality,
                                            float time) = 0;
    // Append the names in byte order; the list is not cleared.
    virtual void getModalities(std::list<std::string>& names) = 0;
    virtual void getAttributes(std::list<std::string>& names) = 0;
    // Appends the places whose access node on the floor lies horizontally closer than the radius, in node
    // order; true when one was appended. The list is not cleared.
    virtual bool getPlacesNearPosition(float x, float y, float z, int floorID, double radius,
                                       std::vector<QxPlaceNearPosition>& places) = 0;
};
