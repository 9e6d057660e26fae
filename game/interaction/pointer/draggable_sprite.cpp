// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/draggable_sprite.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove {

namespace {

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as banker's rounding does.
float RoundHalfEven(float value) noexcept { return std::nearbyint(value); }

// The tree has no sibling index: a child leaves and comes back as the last
// one, keeping its local placement.
void MoveToEndOfParent(Core::GameObject& child, Core::GameObject& parent)
{
    child.SetParent(nullptr, false);
    child.SetParent(&parent, false);
}

// Searches the root objects in order, each with its children. Returns null when the scene has no
// camera, and Measure then keeps its default view size.
Render::CameraComponent* FirstCamera(Core::Scene& scene)
{
    for (const auto& root : scene.RootObjects())
        if (auto* camera = root->GetComponentInChildren<Render::CameraComponent>())
            return camera;
    return nullptr;
}

} // namespace

Core::Vec2 DraggableSprite::AnchoredPosition() const noexcept { return GetTransform().LocalPosition(); }

void DraggableSprite::SetAnchoredPosition(Core::Vec2 position) noexcept { GetTransform().SetLocalPosition(position); }

// Derives the view size from the camera's orthographic half-height and the sprite's size from
// rectSize and its world scale. OnDrag clamps with these results, so this has to run before a
// drag. A half-height of 5.4 gives a view of 19.2 by 10.8 units.
void DraggableSprite::Measure()
{
    float orthographicSize = 5.4f;
    // A camera that was assigned is kept; the search runs only while the handle is not valid.
    if (!mainCamera.IsValid())
        mainCamera = FirstCamera(GetGameObject().GetScene());
    if (auto* camera = mainCamera.Get())
        orthographicSize = camera->orthographicSize;
    // The view keeps the 16:9 reference frame (letterboxed on other outputs).
    constexpr float aspect = 1920.0f / 1080.0f;
    viewportSize = {2.0f * orthographicSize * aspect, 2.0f * orthographicSize};
    const Core::Vec2 scale = GetTransform().LossyScale();
    spriteSize = {rectSize.x * scale.x, rectSize.y * scale.y};
    // Vector from the rectangle's centre to its pivot: zero for a centred pivot, and -1 in x for a
    // sprite 2 units wide with pivot.x at 0.
    spritePivotOffset = {spriteSize.x * (pivot.x - 0.5f), spriteSize.y * (pivot.y - 0.5f)};
}

void DraggableSprite::Start() { Measure(); }

// Measuring each frame lets a changed camera size or object scale reach the next drag.
void DraggableSprite::Update(float) { Measure(); }

Core::Vec2 DraggableSprite::ParentLocalPoint(const Input::PointerEventData& data) const noexcept
{
    // A root object's local space is world space, so its point needs no conversion.
    const Core::Transform* parent = GetTransform().Parent();
    return parent ? parent->InverseTransformPoint(data.worldPosition) : data.worldPosition;
}

void DraggableSprite::OnPointerDown(const Input::PointerEventData& data)
{
    if (moveToFrontOnPointerDown)
        MoveToFront();
    if (auto* feedback = onPickUpFeedback.Get())
        feedback->Play();
    // Where the sprite was grabbed, relative to its centre. OnDrag subtracts it again, so the
    // sprite does not jump to centre itself under the pointer.
    offset = ParentLocalPoint(data) - (AnchoredPosition() - spritePivotOffset);
}

void DraggableSprite::OnDrag(const Input::PointerEventData& data)
{
    const Core::Vec2 target = ParentLocalPoint(data) - offset;
    // The limits apply to the sprite's centre, since the pivot terms cancel out: a sprite 2 units
    // wide in a 19.2-unit view may move from -8.6 to 8.6. They count from the parent's origin,
    // which is taken as the middle of the view.
    const float minX = spriteSize.x * pivot.x - viewportSize.x / 2.0f - spritePivotOffset.x;
    const float maxX = viewportSize.x / 2.0f - spriteSize.x * (1.0f - pivot.x) - spritePivotOffset.x;
    const float minY = spriteSize.y * pivot.y - viewportSize.y / 2.0f - spritePivotOffset.y;
    const float maxY = viewportSize.y / 2.0f - spriteSize.y * (1.0f - pivot.y) - spritePivotOffset.y;
    // A sprite larger than the view has min > max: it then sticks to the low edge.
    const float x = std::max(minX, std::min(target.x, maxX));
    const float y = std::max(minY, std::min(target.y, maxY));
    // The centre is what snaps: at 100 steps per unit, 1.234 becomes 1.23. A snapsPerUnit of zero
    // or less counts as 1, which avoids a division by zero.
    const float steps = snapsPerUnit > 0.0f ? snapsPerUnit : 1.0f;
    // The clamped centre turns back into a pivot position by adding the offset that OnPointerDown
    // took away.
    SetAnchoredPosition(Core::Vec2{RoundHalfEven(x * steps) / steps, RoundHalfEven(y * steps) / steps} +
                        spritePivotOffset);
}

void DraggableSprite::OnPointerUp(const Input::PointerEventData&)
{
    if (auto* feedback = onPutDownFeedback.Get())
        feedback->Play();
}

// Lists the DraggableSprites beside this one in tree order, itself included. Objects without the
// component are skipped, and root objects count as each other's siblings.
std::vector<DraggableSprite*> DraggableSprite::Siblings() const
{
    std::vector<DraggableSprite*> sprites;
    const Core::GameObject* parent = GetGameObject().Parent();
    if (parent == nullptr) {
        for (const auto& root : GetGameObject().GetScene().RootObjects())
            if (auto* sprite = root->GetComponent<DraggableSprite>())
                sprites.push_back(sprite);
        return sprites;
    }
    for (const auto& child : parent->Children())
        if (auto* sprite = child->GetComponent<DraggableSprite>())
            sprites.push_back(sprite);
    return sprites;
}

void DraggableSprite::MoveToFront()
{
    if (Core::GameObject* parent = GetGameObject().Parent()) {
        MoveToEndOfParent(GetGameObject(), *parent);
    }
    // Numbering has to follow the move, because Siblings reads the current child order. As the
    // last of three children, with a start of 1, this sprite gets 3 and the others 1 and 2.
    int order = startingSortingOrder;
    for (DraggableSprite* sprite : Siblings())
        sprite->SetSortingOrder(order++);
}

void DraggableSprite::MoveToBack()
{
    if (Core::GameObject* parent = GetGameObject().Parent()) {
        // Every other child moves behind it, in their order: it ends up first.
        std::vector<Core::GameObject*> others;
        // The children are collected first, because re-parenting them inside this loop would
        // change the list it walks.
        for (const auto& child : parent->Children())
            if (child.get() != &GetGameObject())
                others.push_back(child.get());
        for (Core::GameObject* other : others)
            MoveToEndOfParent(*other, *parent);
    }
    auto sprites = Siblings();
    int order = static_cast<int>(sprites.size());
    for (DraggableSprite* sprite : sprites)
        sprite->SetSortingOrder(order--);
}

void DraggableSprite::SetSortingOrder(int order)
{
    // Entries whose handle yields no renderer are skipped.
    for (auto& renderer : sortingOrderSpriteRenderers)
        if (auto* r = renderer.Get())
            r->sortingOrder = order;
}

} // namespace Brindlecove
