/*
 * Checks the switch table and lifetime of the global settings object, and the reference a geometry
 * event holds on its geometry.
 */
#include "application/QxGlobalSettings.h"
#include "geometry/QxGeometryEvent.h"
#include "objects/QxIGeometry.h"

#include <gtest/gtest.h>

#include <string>

TEST(GlobalSettings, NamesItsSwitchesAndStartsWithAllOn)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // An unknown name or one in the wrong case gives 0, the same index as eNone, so the lookup
    // back from index to name is only checked for other indices.
    const Case cases[] = {
        {"eNone", 0}, {"eDraw", 4}, {"eDrawDebugVisuals", 6}, {"eRendererSampleState", 29}, {"eUnknown", 0},
        {"edraw", 0}, {"", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(QxGlobalSettings::getSwitchIndex(c.name), c.index) << c.name;
        if (c.index != 0) {
            EXPECT_EQ(std::string(QxGlobalSettings::getSwitchName(c.index)), c.name);
        }
    }
    EXPECT_EQ(std::string(QxGlobalSettings::getSwitchName(30)), "");

    // instance() does not create the object: it stays null until create(), and a second create()
    // returns the existing one.
    EXPECT_EQ(QxGlobalSettings::instance(), nullptr);
    QxGlobalSettings* settings = QxGlobalSettings::create();
    EXPECT_EQ(QxGlobalSettings::create(), settings);
    for (int i = 0; i < QxGlobalSettings::eSwitchCount; ++i)
        EXPECT_TRUE(settings->isEnabled(i)) << i;
    settings->setEnabled(QxGlobalSettings::eDrawDebugVisuals, false);
    // An index out of range is ignored when set and reads as disabled.
    settings->setEnabled(99, false);
    EXPECT_FALSE(settings->isEnabled(QxGlobalSettings::eDrawDebugVisuals));
    EXPECT_FALSE(settings->isEnabled(99));
    QxGlobalSettings::destroy();
    EXPECT_EQ(QxGlobalSettings::instance(), nullptr);
}

TEST(GeometryEvent, KeepsItsGeometryAliveUntilItGoes)
{
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometry> geometry = new Qx3DModule::QxIGeometry();
    auto* event = new QxGeometryEvent(0, geometry.get());
    Qx3DModule::QxIGeometry* raw = geometry.get();
    // This drops the test's own reference, leaving the event's as the only one. raw is usable only
    // until the event is deleted.
    geometry = nullptr;
    EXPECT_EQ(raw->getNbReferences(), 1);
    const Qx3DModule::QxIGeometryEvent& asInterface = *event;
    EXPECT_EQ(asInterface.getType(), 0);
    EXPECT_EQ(asInterface.getGeometry().get(), raw);
    delete event;
}
