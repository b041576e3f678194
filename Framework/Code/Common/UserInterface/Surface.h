#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	// One node of a widget tree: a rectangle laid out inside its parent's by
	// an anchor and edge-stretch rules, so that screens authored for one size
	// follow the real view. T is the node class (MenuItem), which derives
	// from Surface<T>.
	//
	// A node's growth is measured against its designRect: a root whose
	// screenRect is set to the view while designRect keeps the authored size
	// makes every anchored or stretched descendant follow the difference.
	template <class T>
	class Surface : public std::enable_shared_from_this<T>
	{
	public:
		// Which edges follow the parent's growth.
		enum ResizeFlags : std::int32_t
		{
			ResizeLeft = 1,    // "w"
			ResizeTop = 2,     // "n"
			ResizeRight = 4,   // "e"
			ResizeBottom = 8,  // "s"
			ResizeAll = 15,
		};

		// A root at rect, centred, not stretched, laid out at once.
		explicit Surface(const fpRect& rect) : designRect(rect), localRect(rect) { LayoutThis(); }
		virtual ~Surface() = default;
		Surface(const Surface&) = delete;
		Surface& operator=(const Surface&) = delete;

		// Recomputes screenRect and totalOffset of this node, then of every
		// descendant; start it at the node whose rectangle or offsets changed.
		virtual void UpdateLayout()
		{
			LayoutThis();
			for (const std::shared_ptr<T>& child : children)
				child->UpdateLayout();
		}

		// What the layout adds to localRect: the parent's position and child
		// offset, the anchor's share of the parent's growth and the stretched
		// edges; all zero at a root.
		fpRect GetAnchorOffset() const
		{
			if (parent == nullptr)
				return fpRect{};
			const Surface& p = *parent;
			const float w = p.screenRect.width - p.designRect.width;
			const float h = p.screenRect.height - p.designRect.height;
			float fx = 0.0f;
			float fy = 0.0f;
			// Any value outside 0 to 8 gets no shift, as the top-left anchor.
			static constexpr float Factors[9][2] = {{0.5f, 0.5f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f},
				{1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}};
			if (alignment >= 0 && alignment <= 8)
			{
				fx = Factors[alignment][0];
				fy = Factors[alignment][1];
			}
			float dx = w * fx;
			float dy = h * fy;
			float dw = 0.0f;
			float dh = 0.0f;
			// Each stretched edge moves outwards by half the growth from the
			// anchored position, so a centred node with all four grows as much
			// as its parent and keeps its relative place.
			if (resizeFlags & ResizeRight)
				dw += w / 2.0f;
			if (resizeFlags & ResizeTop)
			{
				dy -= h / 2.0f;
				dh += h / 2.0f;
			}
			if (resizeFlags & ResizeLeft)
			{
				dx -= w / 2.0f;
				dw += w / 2.0f;
			}
			if (resizeFlags & ResizeBottom)
				dh += h / 2.0f;
			return fpRect{p.screenRect.x + dx + p.childOffset.x, p.screenRect.y + dy + p.childOffset.y, dw, dh};
		}

		// Makes the laid-out rectangle r by solving for localRect (designRect
		// stays); a change below 1e-5 in every value does nothing.
		void SetScreenRect(const fpRect& r)
		{
			constexpr float Epsilon = 1e-5f;
			if (std::fabs(r.x - screenRect.x) < Epsilon && std::fabs(r.y - screenRect.y) < Epsilon &&
				std::fabs(r.width - screenRect.width) < Epsilon && std::fabs(r.height - screenRect.height) < Epsilon)
				return;
			const fpRect o = GetAnchorOffset();
			localRect = fpRect{r.x - o.x, r.y - o.y, r.width - o.width, r.height - o.height};
			UpdateLayout();
		}

		// Owned, in drawing order (first drawn first).
		std::vector<std::shared_ptr<T>> children;
		// Not owned; null at a root.
		T* parent = nullptr;
		std::int32_t resizeFlags = 0;
		// 0 centre, 1 n, 2 ne, 3 e, 4 se, 5 s, 6 sw, 7 w, 8 nw.
		std::int32_t alignment = 0;
		// The authored rectangle, against which the children's growth is measured.
		fpRect designRect;
		// Relative to the parent, before anchoring.
		fpRect localRect;
		// The laid-out rectangle in view units.
		fpRect screenRect;
		// Added to every child's position (a scroll position).
		fpVector2 childOffset;
		// childOffset plus the parent's totalOffset.
		fpVector2 totalOffset;

	private:
		void LayoutThis()
		{
			if (parent == nullptr)
			{
				screenRect = localRect;
				totalOffset = childOffset;
				return;
			}
			const fpRect o = GetAnchorOffset();
			screenRect = fpRect{localRect.x + o.x, localRect.y + o.y, localRect.width + o.width,
				localRect.height + o.height};
			totalOffset = childOffset + parent->totalOffset;
		}
	};
}
