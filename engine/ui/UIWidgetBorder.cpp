// The two ways a widget style draws the border pieces around a widget's box.

#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

namespace {

// A piece texture with its pixel size. It tests true only when there is a texture with positive
// width and height, because those sizes are used as divisors below.
struct PieceSize {
  Texture* texture = nullptr;
  float w = 0.0f, h = 0.0f;
  explicit operator bool() const { return texture && w > 0.0f && h > 0.0f; }
};

PieceSize Piece(const WidgetStyleInstance& style, int piece) {
  PieceSize size;
  // A missing piece yields zero sizes and tests false.
  size.texture = style.GetPieceTexture(piece);
  if (size.texture) {
    size.w = static_cast<float>(size.texture->GetWidth());
    size.h = static_cast<float>(size.texture->GetHeight());
  }
  return size;
}

}  // namespace

void UIWidget::DrawBorder(UIWidgetState state) {
  PlatformRenderer* renderer = GetUIRenderer();
  if (!renderer) return;
  if (GameUI* ui = GetGameUI(); ui && ui->IsEditMode()) {
    // In edit mode every widget gets a state-coloured outline. This happens before the style
    // check, so unstyled widgets are outlined too.
    const Rgba outline = state == UIWS_HIGHLIGHTED ? Rgba(192, 192, 192, 255)
                         : state == UIWS_SELECTED  ? Rgba(255, 255, 255, 255)
                                                   : Rgba(128, 128, 128, 255);
    renderer->DrawAABB2d(GetScreenBox().mins, GetScreenBox().maxs, outline, false);
  }
  if (!m_style) return;
  const WidgetStyleInstance& style = *m_style;
  const AABB2d box = GetScreenBox();
  const Vector2 mins = box.mins, maxs = box.maxs, c = box.GetCenter();
  const float w = m_size.x, h = m_size.y;
  const Rgba colour = GetDrawColor();
  auto draw = [&](const PieceSize& piece, Vector2 lo, Vector2 hi) {
    renderer->DrawTexturedRect2d(piece.texture, lo, hi, Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1),
                                 colour);
  };

  const PieceSize left = Piece(style, SP_LEFT), right = Piece(style, SP_RIGHT);
  const PieceSize top = Piece(style, SP_TOP), bottom = Piece(style, SP_BOTTOM);
  const PieceSize background = Piece(style, SP_BACKGROUND);
  // Centred mode applies when there are no corner pieces and there is a usable background piece.
  // For example, a 40-high box with a 20-high background gives k = 2.
  const bool centred = !style.HasPiece(SP_TOP_LEFT_CORNER) && !style.HasPiece(SP_TOP_RIGHT_CORNER) &&
                       !style.HasPiece(SP_BOTTOM_LEFT_CORNER) && !style.HasPiece(SP_BOTTOM_RIGHT_CORNER) &&
                       background;
  const float k = centred ? h / background.h : 1.0f;

  float L = 0, R = 0, T = 0, B = 0;
  if (left) {
    // The side is stretched to the widget's height with its width scaled to keep its shape. For
    // example, an 8 x 16 piece on a 40-high box gives L = 20.
    L = left.w * h / left.h;
    if (centred) {
      // In centred mode the side is drawn at k times its own size, centred vertically on the box,
      // just outside the left edge.
      draw(left, Vector2(mins.x - left.w * k, c.y - left.h * k / 2), Vector2(mins.x, c.y + left.h * k / 2));
    } else {
      draw(left, Vector2(mins.x - L, mins.y), Vector2(mins.x, maxs.y));
    }
  }
  if (right) {
    R = right.w * h / right.h;
    if (centred) {
      draw(right, Vector2(maxs.x, c.y - right.h * k / 2), Vector2(maxs.x + right.w * k, c.y + right.h * k / 2));
    } else {
      draw(right, Vector2(maxs.x, mins.y), Vector2(maxs.x + R, maxs.y));
    }
  }
  if (bottom) {
    // The bottom spans the widget's width, and its thickness keeps the piece's shape. For example,
    // a 64 x 4 piece over 200 gives 12.5.
    B = bottom.h * w / bottom.w;
    draw(bottom, Vector2(mins.x, maxs.y), Vector2(maxs.x, maxs.y + B));
  }
  if (top) {
    // The top follows the same shape-keeping rule as the bottom, placed above the box.
    T = top.h * w / top.w;
    draw(top, Vector2(mins.x, mins.y - T), Vector2(maxs.x, mins.y));
  }
  if (const PieceSize p = Piece(style, SP_TOP_LEFT_CORNER)) {
    // A corner takes the scaled thickness of the adjoining sides that exist, so it meets stretched
    // edges flush. Otherwise it uses its own pixel size.
    const float W = left ? L : p.w, H = top ? T : p.h;
    draw(p, Vector2(mins.x - W, mins.y - H), mins);
  }
  if (const PieceSize p = Piece(style, SP_TOP_RIGHT_CORNER)) {
    const float W = right ? R : p.w, H = top ? T : p.h;
    draw(p, Vector2(maxs.x, mins.y - H), Vector2(maxs.x + W, mins.y));
  }
  if (const PieceSize p = Piece(style, SP_BOTTOM_LEFT_CORNER)) {
    const float W = left ? L : p.w, H = bottom ? B : p.h;
    draw(p, Vector2(mins.x - W, maxs.y), Vector2(mins.x, maxs.y + H));
  }
  if (const PieceSize p = Piece(style, SP_BOTTOM_RIGHT_CORNER)) {
    const float W = right ? R : p.w, H = bottom ? B : p.h;
    draw(p, maxs, Vector2(maxs.x + W, maxs.y + H));
  }
}

// In this mode every piece keeps its pixel size outside the box. Edges repeat along their length
// instead: a 16-wide top over 200 gets a U of 12.5.
void UIWidget::DrawBorderTraditional(UIWidgetState state) {
  PlatformRenderer* renderer = GetUIRenderer();
  if (!m_style || !renderer) return;
  const WidgetStyleInstance& style = *m_style;
  const AABB2d box = GetScreenBox();
  const Vector2 mins = box.mins, maxs = box.maxs;
  const float w = m_size.x, h = m_size.y;
  const Rgba colour = GetDrawColor();
  // A missing or zero-size piece is skipped. Each place callback fills the rectangle, and the
  // edges also set UV, while corners keep 1 x 1.
  auto draw = [&](int which, auto place) {
    const PieceSize p = Piece(style, which);
    if (!p) return;
    Vector2 lo, hi, uv(1, 1);
    place(p, lo, hi, uv);
    renderer->DrawTexturedRect2d(p.texture, lo, hi, Vector2(0, 0), uv, 0.0f, Vector2(1, 1), colour);
  };
  draw(SP_TOP_LEFT_CORNER, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2&) {
    lo = mins - Vector2(p.w, p.h);
    hi = mins;
  });
  draw(SP_TOP, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2& uv) {
    lo = Vector2(mins.x, mins.y - p.h);
    hi = Vector2(maxs.x, mins.y);
    uv = Vector2(w / p.w, 1);
  });
  draw(SP_TOP_RIGHT_CORNER, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2&) {
    lo = Vector2(maxs.x, mins.y - p.h);
    hi = Vector2(maxs.x + p.w, mins.y);
  });
  draw(SP_LEFT, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2& uv) {
    lo = Vector2(mins.x - p.w, mins.y);
    hi = Vector2(mins.x, maxs.y);
    uv = Vector2(1, h / p.h);
  });
  draw(SP_RIGHT, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2& uv) {
    lo = Vector2(maxs.x, mins.y);
    hi = Vector2(maxs.x + p.w, maxs.y);
    uv = Vector2(1, h / p.h);
  });
  draw(SP_BOTTOM_LEFT_CORNER, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2&) {
    lo = Vector2(mins.x - p.w, maxs.y);
    hi = Vector2(mins.x, maxs.y + p.h);
  });
  draw(SP_BOTTOM, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2& uv) {
    lo = Vector2(mins.x, maxs.y);
    hi = Vector2(maxs.x, maxs.y + p.h);
    uv = Vector2(w / p.w, 1);
  });
  draw(SP_BOTTOM_RIGHT_CORNER, [&](const PieceSize& p, Vector2& lo, Vector2& hi, Vector2&) {
    lo = maxs;
    hi = maxs + Vector2(p.w, p.h);
  });
}

}  // namespace tesk
