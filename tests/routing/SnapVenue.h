#pragma once

#include "routing/RoutingFixture.h"

#include <string>

// Ground floor (-1, 4): A(0,0) <-> B(10,0) both ways, D(5,10) alone, an access node E(30,0) of the place
// "shop" and a virtual node V(40,0) of the place "hall" linked to E. First floor (3, 8), overlapping the
// ground's range between 3 and 4: F(5,4,6).
inline std::string venue()
{
    return routingSchema() +
           "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
           "INSERT INTO tableVersions VALUES('floors', 1);"
           "INSERT INTO floors VALUES(1, 'Ground', -1, 4), (2, 'First', 3, 8);"
           "INSERT INTO attributes VALUES(0, 'virtual'), (1, 'access');"
           "INSERT INTO modalities VALUES(0, 'walk'), (1, 'ride');" +
           sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1) + sqlNode(2, 5, 10, 0, 1) + sqlNode(3, 30, 0, 0, 1) +
           sqlNode(4, 40, 0, 0, 1) + sqlNode(5, 5, 4, 6, 2) +
           "INSERT INTO routingNodeAttributes VALUES(3, 1), (4, 0);" + sqlEdge(0, 0, 1, 10) +
           sqlEdge(1, 1, 0, 10) + sqlEdge(2, 3, 4, 10) + sqlEdge(3, 4, 3, 10) + sqlUse(0, 0, 10) +
           sqlUse(1, 1, 10) + sqlUse(2, 0, 10) + sqlUse(3, 0, 10) +
           "INSERT INTO poiRoutingNodes VALUES('shop', 3), ('hall', 4);";
}
