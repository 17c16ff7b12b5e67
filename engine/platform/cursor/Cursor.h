#pragma once
// Cursor: a drawn mouse pointer, the picture the renderer draws at the mouse
// position at the end of every frame while the cursor is current. Its
// pointer position is the hot spot, a fraction of the picture's size: (0, 0)
// the top-left corner, (0.5, 0.5) the centre.
//
// CursorTexture draws one texture; CursorAnimation draws the frame its
// animation instance shows now. The textures belong to the texture registry
// and the instances to the animation system, which the layers above install
// here (SetCursorTextureLookup, SetCursorAnimationMaker); without them no
// cursor can be made.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math/Vector2.h"

namespace tesk {

class Texture;   // drawn by the renderer; owned by the texture registry
class TeskPath;

// One running animation a cursor shows: the frame to draw now, or null.
class CursorAnimationInstance {
public:
    virtual ~CursorAnimationInstance() = default;
    virtual Texture* GetCurrentFrame() const = 0;
};

class Cursor {
public:
    // One parsed definition of "CustomCursors.txt".
    struct Info {
        std::string name;
        std::string fileName;       // texture name (data path, no extension) or animation name
        bool isAnimation = false;
        Vector2 pointerPosition;    // hot spot, fraction of the picture's size
    };

    explicit Cursor(const Vector2& pointerPosition) : m_pointerPosition(pointerPosition) {}
    virtual ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The picture to draw now, or null.
    virtual Texture* GetTexture() const = 0;
    const Vector2& GetPointerPosition() const { return m_pointerPosition; }

private:
    Vector2 m_pointerPosition;
};

class CursorTexture : public Cursor {
public:
    CursorTexture(const Vector2& pointerPosition, Texture* texture) : Cursor(pointerPosition), m_texture(texture) {}
    Texture* GetTexture() const override { return m_texture; }

private:
    Texture* m_texture;
};

class CursorAnimation : public Cursor {
public:
    CursorAnimation(const Vector2& pointerPosition, std::unique_ptr<CursorAnimationInstance> instance)
        : Cursor(pointerPosition), m_instance(std::move(instance)) {}
    Texture* GetTexture() const override { return m_instance ? m_instance->GetCurrentFrame() : nullptr; }

private:
    std::unique_ptr<CursorAnimationInstance> m_instance;
};

// The texture registry's texture for a data path (no extension), tagged for
// the current loading channel; null when it cannot be had.
using CursorTextureLookup = std::function<Texture*(const TeskPath& path)>;
void SetCursorTextureLookup(CursorTextureLookup lookup);
Texture* LookUpCursorTexture(const TeskPath& path);

// A new instance of the named animation sequence following the application
// clock; null when there is no such sequence.
using CursorAnimationMaker = std::function<std::unique_ptr<CursorAnimationInstance>(const std::string& name)>;
void SetCursorAnimationMaker(CursorAnimationMaker maker);
std::unique_ptr<CursorAnimationInstance> MakeCursorAnimation(const std::string& name);

}  // namespace tesk
