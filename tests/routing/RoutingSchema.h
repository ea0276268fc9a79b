/*
 * Supplies the SQL for empty floor and routing tables, to which tests append their own rows before
 * a database is made from the text.
 */
#pragma once

#include <string>

// The routing tables (and floors) of a map database, empty: the SQL that makes them.
inline std::string routingSchema()
{
    // No table declares a key or constraint, so tests can insert duplicate, negative or dangling
    // IDs and leave their handling to the loader.
    return "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
           "CREATE TABLE routingNodes(ID INTEGER, x REAL, y REAL, z REAL, floorID INTEGER);"
           "CREATE TABLE routingNodeAttributes(routingNodeID INTEGER, attributeID INTEGER);"
           "CREATE TABLE routingEdges(ID INTEGER, startNodeID INTEGER, endNodeID INTEGER, length REAL);"
           "CREATE TABLE routingEdgeAttributes(edgeID INTEGER, attributeID INTEGER);"
           "CREATE TABLE routingEdgeModalities(edgeID INTEGER, modalityID INTEGER, time REAL);"
           "CREATE TABLE attributes(ID INTEGER, name TEXT);"
           "CREATE TABLE modalities(ID INTEGER, name TEXT);"
           "CREATE TABLE poiRoutingNodes(poiID TEXT, routingNodeID INTEGER);";
}
