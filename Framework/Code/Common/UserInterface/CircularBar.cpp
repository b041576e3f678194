#include "Common/UserInterface/CircularBar.h"

#include "Common/Graphics/DrawContext.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;
		constexpr float Sector = Pi / 4.0f;

		int SectorOf(float angle) { return static_cast<int>(std::floor(angle / Sector)); }

		// The texture of the child's sprite's first part on the current frame.
		Texture PartTexture(const MenuItem& child)
		{
			if (!child.sprite)
				return Texture();
			const Sprite* part = child.sprite->FindChild();
			return part != nullptr ? part->texture : Texture();
		}
	}

	CircularBar::CircularBar(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		// Divided first: multiples of 45 degrees then land exactly on the
		// sector boundaries of the fan.
		angleMin = properties.GetFloat("angleMin", -90.0f) / 180.0f * Pi;
		angleMax = properties.GetFloat("angleMax", 270.0f) / 180.0f * Pi;
		clockwise = properties.GetBool("clockwise", true);
		// angleMin goes down by whole turns until it lies below angleMax, so
		// equal angles make a full turn ending at angleMax. Counted rather than
		// looped: a huge angle from the data would not move by one turn.
		if (angleMin >= angleMax)
		{
			const float turns = std::floor((angleMin - angleMax) / (2.0f * Pi)) + 1.0f;
			angleMin -= turns * 2.0f * Pi;
			if (!(angleMin < angleMax))
				angleMin = angleMax - 2.0f * Pi;
		}

		if (MenuItem* fill = FindChildPtr("fill"))
		{
			fillTexture = PartTexture(*fill);
			fill->hidden = true;
		}
		MenuItem* cap = FindChildPtr("endcap_additive");
		capAdditive = cap != nullptr;
		if (cap == nullptr)
			cap = FindChildPtr("endcap");
		if (cap != nullptr)
		{
			// The cap is authored above the centre, at -90 degrees.
			const fpRect& c = cap->screenRect;
			capRadius = (screenRect.y + screenRect.height / 2.0f) - (c.y + c.height / 2.0f);
			capTexture = PartTexture(*cap);
			cap->hidden = true;
		}
		quads.reserve(8);
	}

	CircularBar::~CircularBar() = default;

	CommonBatchVertexFormat CircularBar::EdgeVertex(float t, Color32 colour) const
	{
		const float c = std::cos(t);
		const float s = std::sin(t);
		const float m = std::max(std::fabs(c), std::fabs(s));
		const float u = c / m / 2.0f + 0.5f;
		const float v = s / m / 2.0f + 0.5f;
		const fpRect& r = fillTexture.region;
		const fpVector2 texel = fillTexture.physical->texelScale;
		CommonBatchVertexFormat vertex;
		vertex.x = screenRect.x + u * screenRect.width;
		vertex.y = screenRect.y + v * screenRect.height;
		vertex.colour = colour;
		vertex.u = (r.x + u * r.width) * texel.x;
		vertex.v = (r.y + v * r.height) * texel.y;
		return vertex;
	}

	CommonBatchVertexFormat CircularBar::CentreVertex(Color32 colour) const
	{
		const fpRect& r = fillTexture.region;
		const fpVector2 texel = fillTexture.physical->texelScale;
		CommonBatchVertexFormat vertex;
		vertex.x = screenRect.x + screenRect.width / 2.0f;
		vertex.y = screenRect.y + screenRect.height / 2.0f;
		vertex.colour = colour;
		vertex.u = (r.x + r.width / 2.0f) * texel.x;
		vertex.v = (r.y + r.height / 2.0f) * texel.y;
		return vertex;
	}

	void CircularBar::BuildFan(float a0, float a1)
	{
		quads.clear();
		if (!fillTexture.physical)
			return;
		const Color32 colour = Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedColor32();
		const auto wedge = [this, colour](float t0, float t1) {
			CommonBatchQuad quad;
			quad.vertices[0] = EdgeVertex(t0, colour);
			quad.vertices[1] = CentreVertex(colour);
			quad.vertices[2] = EdgeVertex(t1, colour);
			quad.vertices[3] = quad.vertices[1];
			quads.push_back(quad);
		};
		// Walked by whole sectors, so that a boundary that rounds onto the wrong
		// side cannot hold the walk in place. Past one whole turn the pie only
		// covers itself again: an outsize value is cut to one turn, which also
		// keeps the sector numbers small.
		if (!std::isfinite(a0) || !std::isfinite(a1))
			return;
		a1 = std::clamp(a1, a0 - 2.0f * Pi, a0 + 2.0f * Pi);
		if (a0 < a1)
		{
			float t = a0;
			for (int k = SectorOf(a0), end = SectorOf(a1); k < end; ++k)
			{
				const float b = static_cast<float>(k + 1) * Sector;
				wedge(t, b);
				t = b;
			}
			if (t < a1)
				wedge(t, a1);
		}
		else
		{
			float t = a1;
			for (int k = SectorOf(a1), end = SectorOf(a0); k < end; ++k)
			{
				const float b = static_cast<float>(k + 1) * Sector;
				wedge(b, t);
				t = b;
			}
			if (t < a0)
				wedge(t, a0);
		}
	}

	void CircularBar::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (hidden || clipped || value <= 0.0f || context.quadBatch == nullptr)
			return;
		GenericBatch& batch = *context.quadBatch;
		const float span = clockwise ? angleMax - angleMin : angleMin - angleMax;
		const float a0 = angleMin;
		const float a1 = angleMin + span * value;

		if (fillTexture.physical)
		{
			BuildFan(a0, a1);
			batch.SetTexture(fillTexture);
			const std::uint32_t count =
				std::min(static_cast<std::uint32_t>(quads.size()), batch.GetRoom());
			std::copy_n(quads.begin(), count, batch.GetQuads() + batch.GetCount());
			batch.AdvanceCount(count);
		}

		if (!capTexture.physical)
			return;
		if (capAdditive)
		{
			batch.End();
			batch.Begin(fpMatrix4::Identity(), 2, nullptr);
		}
		const fpVector2 centre{screenRect.x + screenRect.width / 2.0f, screenRect.y + screenRect.height / 2.0f};
		const fpVector2 at = centre + fpVector2{std::cos(a1), std::sin(a1)} * capRadius;
		const fpVector2 origin{capTexture.region.width / 2.0f, capTexture.region.height / 2.0f};
		batch.DrawTexture(capTexture, at, Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedColor32(),
			Color32{0, 0, 0, 255}, a1 + Pi / 2.0f, origin, fpVector2{1.0f, 1.0f}, 0, 0.0f);
		if (capAdditive)
		{
			batch.End();
			batch.Begin(fpMatrix4::Identity(), 1, nullptr);
		}
	}
}
