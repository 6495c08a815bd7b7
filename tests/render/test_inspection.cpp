// Nearest-element search, the inspection text and the inspected-element rings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "render/inspection.h"

using namespace tessik;

namespace {

void square_view(SceneParts& parts) { tessik::square_view(parts.limits, parts.view); }

TEST(DisplayInspection, TiesKeepTheSmallerIndex) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 40.0, 50.0, 10.0, 2);
    add_element(parts.model.main, 60.0, 50.0, 10.0, 3);
    // Pointer at model x 50, element row y = (100 - 50) pixels below the plot top.
    const NearestElement found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 60 + 50);
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.set, 0);
}

TEST(DisplayInspection, SearchRadiusIsMeasuredInPixels) {
    struct Case {
        float zoom;
        double offset_m; // pointer distance from the centre, model metres
        int expected;
    };
    // A 0.5 m element is drawn 1 pixel tall at zoom 1: found within 3 pixels (1.5 x the 2-pixel
    // minimum). At zoom 4 the same 4 m offset is 16 pixels, beyond the limit of 1.5 * 2.
    for (const Case& c :
         {Case{1.0f, 2.9, 1}, Case{1.0f, 3.1, kNoElement}, Case{4.0f, 0.7, 1}, Case{4.0f, 4.0, kNoElement}}) {
        SceneParts parts;
        square_view(parts);
        parts.view.zoom = c.zoom;
        add_element(parts.model.main, 50.0, 50.0, 0.5, 1);
        const int y_pixel = 60 + static_cast<int>(50 * c.zoom);
        const NearestElement found =
            find_nearest_element(parts.model, parts.limits, parts.view, 50.0 + c.offset_m, y_pixel);
        EXPECT_EQ(found.index, c.expected) << c.zoom << " " << c.offset_m;
    }
}

TEST(DisplayInspection, WallsArePassedOverAndFootwallSetIsReported) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 50.0, 50.0, 10.0, -15);
    add_element(parts.model.main, 50.0, 50.0, 10.0, -14);
    add_element(parts.model.main, 56.0, 50.0, 10.0, 4);
    NearestElement found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 110);
    EXPECT_EQ(found.index, 3);
    // Footwall: only layer -15 is passed over; a strictly nearer element wins.
    parts.model.has_footwall = true;
    add_element(parts.model.footwall, 50.0, 50.0, 10.0, -15);
    add_element(parts.model.footwall, 51.0, 50.0, 10.0, -14);
    found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 110);
    EXPECT_EQ(found.index, 2);
    EXPECT_EQ(found.set, 1);
    DemModel empty;
    EXPECT_EQ(find_nearest_element(empty, parts.limits, parts.view, 50.0, 110).index, kNoElement);
}

TEST(DisplayInspection, TextOfTheElementAtAContextPoint) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 50.0, 50.0, 10.0, 4);
    parts.layers = {{4, 3000.0, 2400.0}};
    ElementInspection found = inspect_element_at(parts.scene, 140 + 50, 60 + 50);
    EXPECT_EQ(found.element.index, 1);
    EXPECT_EQ(found.text, inspection_text(parts.model, parts.limits, parts.layers, 1, 0));
    found = inspect_element_at(parts.scene, 140 + 10, 60 + 90); // nothing near
    EXPECT_EQ(found.element.index, kNoElement);
    EXPECT_EQ(found.text, "");
}

TEST(DisplayInspection, RingsAroundTheInspectedElement) {
    SceneParts parts;
    parts.params.DX = 10.0;
    parts.limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
    add_element(parts.model.main, 50.0, 50.0, 10.0, 1);
    ClientSurface client(100, 100);
    cairo_set_source_rgb(client.cr, 0, 0, 0);
    cairo_paint(client.cr);
    const PlotRect plot{0, 0, 100, 100};
    const ElementMapping map = element_mapping(parts.scene, 10, plot); // 1 pixel per metre
    draw_inspected_rings(client.cr, parts.scene, map);
    EXPECT_EQ(client.pixel(50 + 14, 50), 0u); // nothing while no element is inspected
    parts.view.inspected_element = 1;
    draw_inspected_rings(client.cr, parts.scene, map);
    EXPECT_EQ(client.pixel(50 + 14, 50), rgb(255, 255, 0)); // yellow ring at r + 4
    EXPECT_EQ(client.pixel(50, 50 - 10), rgb(0, 255, 255)); // cyan ring at r
    EXPECT_EQ(client.pixel(50, 50), 0u);
}

} // namespace
