// A layout group stacks its children edge to edge whatever their pivots, and sizes itself to
// hold them, so a child's own children stay where they were laid out within it.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

namespace {

TEST(LayoutGroup, StacksChildrenEdgeToEdgeAndFitsThem) {
    for (auto axis : {engine::ui::LayoutGroup::Axis::Vertical, engine::ui::LayoutGroup::Axis::Horizontal}) {
        const bool vertical = axis == engine::ui::LayoutGroup::Axis::Vertical;
        engine::World world;
        auto& parent = world.createObject("List");
        auto& parentRect = parent.addComponent<engine::RectTransform>();
        parentRect.sizeDelta = {0, 0};
        auto& group = parent.addComponent<engine::ui::LayoutGroup>();
        group.axis = axis;
        group.spacing = 10;
        group.padding = 5;
        const engine::Vector2 pivots[] = {{0.5f, 0.5f}, {0, 1}, {1, 0}};
        std::vector<engine::RectTransform*> rects;
        std::vector<engine::Transform*> marks;
        for (auto pivot : pivots) {
            auto& child = world.createObject("Item", &parent.transform());
            auto& rect = child.addComponent<engine::RectTransform>();
            rect.pivot = pivot;
            rect.sizeDelta = {100, 40};
            // A mark at the child's own centre, placed before the layout.
            auto& mark = world.createObject("Mark", &child.transform());
            mark.transform().setLocalPosition({(0.5f - pivot.x) * 100, (0.5f - pivot.y) * 40, 0});
            rects.push_back(&rect);
            marks.push_back(&mark.transform());
        }
        group.layout();
        const engine::Rect whole = parentRect.screenRect();
        EXPECT_FLOAT_EQ(vertical ? whole.height : whole.width, 5 + (vertical ? 40 : 100) * 3 + 20 + 5);
        float edge = vertical ? whole.yMax() - 5 : whole.xMin() + 5;
        for (size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            const engine::Rect r = rects[i]->screenRect();
            EXPECT_NEAR(vertical ? r.yMax() : r.xMin(), edge, 1e-3f);
            EXPECT_NEAR(marks[i]->position().x, r.center().x, 1e-3f);
            EXPECT_NEAR(marks[i]->position().y, r.center().y, 1e-3f);
            edge = vertical ? r.yMin() - 10 : r.xMax() + 10;
        }
    }
}

}  // namespace
