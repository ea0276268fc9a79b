#pragma once

#include "xml/QxXmlNode.h"

#include <string>

// One layer of a dataset, as the configuration lists it: the layer registry creates the layer of that
// type (a loader's class name, "QxSimpleLayer" ...) and name, and the loader reads the layer element's
// attributes.
struct QxLayerDescription
{
    std::string mName;
    std::string mType;
    QxXmlNode mNode;
};
