/*
 * Lays out world texts, then places, fades and ages them each frame. Adding a component or
 * changing its text goes through Relayout, which ends in UpdateText with no time passed, so the
 * new layout is placed at once. UpdateText rebuilds the transform from the entity's position every
 * time; whatever moves a text for good must therefore move its entity, as Unclump does for new
 * texts.
 */
#include "Game/Simulators/Presentation/TextSimulator.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// A box no single line of text outgrows, anchored top-left ("nw").
		const fpRect LayoutBox{0.0f, 0.0f, 100000.0f, 100000.0f};
		constexpr int32_t AlignTopLeft = 8;

		// The fade factor at progress p of the life.
		float FadeFactor(const TextComponentDefinition& d, float p)
		{
			const float fadeIn = std::clamp(d.fadeInFraction, 0.0f, 1.0f);
			// A fade-out set to begin before the fade-in ends is moved to that end, so the two
			// never overlap.
			const float fadeOutStart = std::min(1.0f, std::max(d.fadeOutFraction, fadeIn));
			if (p < 0.0f)
				return 0.0f;
			// With no fade-in this branch is not reached, so nothing is divided by 0. With a
			// fade-in up to 0.2, p = 0.1 is halfway through it.
			if (p < fadeIn)
				return MathTools::Interpolate(MathTools::SmoothStep, p / fadeIn);
			if (p < fadeOutStart)
				return MathTools::Interpolate(MathTools::One, p);
			// Here p is at least fadeOutStart and below 1, so the divisor is above 0. With a start
			// of 0.8, p = 0.9 is halfway out.
			if (p < 1.0f)
				return MathTools::Interpolate(MathTools::InvSmoothStep, (p - fadeOutStart) / (1.0f - fadeOutStart));
			return MathTools::Interpolate(MathTools::InvSmoothStep, 1.0f);
		}
	}

	TextSimulator::TextSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<TextComponent>().added.Connect(
			[this](IEntityComponent& component) { OnTextComponentAdded(static_cast<TextComponent&>(component)); }));
	}

	void TextSimulator::UpdateFrame(float frameTime)
	{
		const ComponentListHandle texts = world.levelState.entitySystem.GetAll<TextComponent>();
		for (const ComponentList::Entry& entry : *texts)
			UpdateText(entry.Get<TextComponent>(), frameTime);
	}

	void TextSimulator::SetText(TextComponent& component, mapped_const_string_ref text)
	{
		component.text = text.ToStdString();
		Relayout(component);
	}

	// Falls back to a default font for an unknown name; the result can still be null, which
	// Relayout handles.
	const Font* TextSimulator::FindFont(const std::string& name)
	{
		const FontSet* fonts = world.systemComponents.fonts;
		if (fonts == nullptr)
			return nullptr;
		if (const Font* font = fonts->GetFont(name))
			return font;
		// The insert succeeds only the first time, so each missing name is logged once and not on
		// every layout.
		if (missingFonts_.insert(name).second)
			VEK_LOG_WARNING("Missing font for world text: " << name);
		return fonts->GetFont(FallbackFont);
	}

	void TextSimulator::Relayout(TextComponent& c)
	{
		if (c.definition == nullptr)
			return;
		const Font* font = FindFont(c.definition->font);
		if (font != nullptr)
		{
			TextureHandler* textures =
				world.assetHandler ? dynamic_cast<TextureHandler*>(world.assetHandler->GetTextureCache()) : nullptr;
			FontLayoutPtr layout;
			FontLayout::LayoutSingleLine(textures, *font, layout, c.text, LayoutBox, AlignTopLeft, 0, nullptr, nullptr);
			c.textLayout = std::move(layout);
		}
		else
		{
			// Without a font the text has no picture; its bounds are its
			// entity's.
			c.textLayout.reset();
		}
		// No time passes here, but an animated text that does not loop and has no time left is
		// still removed by this call.
		UpdateText(c, 0.0f);
	}

	void TextSimulator::UpdateText(TextComponent& c, float dt)
	{
		Entity* e = c.owner;
		if (e == nullptr || c.definition == nullptr)
			return;
		const TextComponentDefinition& d = *c.definition;
		const float w = c.textLayout ? c.textLayout->bounds.width : 0.0f;
		const float h = c.textLayout ? c.textLayout->bounds.height : 0.0f;
		// The layout is centred on the entity's position plus the offset; without a layout its
		// size counts as 0.
		const float x = e->position.x + d.offset.x - w * 0.5f;
		float y = e->position.y + d.offset.y - h * 0.5f;

		if (!d.animate)
			c.currentColor = d.color.ToPremultipliedColor32();
		else
		{
			c.timeLeft -= dt;
			if (c.timeLeft <= 0.0f)
			{
				if (!d.loop)
				{
					e->removalCause = 2;
					world.levelState.entitySystem.RemoveEntity(e->id);
					// The entity is queued for removal, so its colour and transform are left as
					// they were.
					return;
				}
				// A new round starts with the full lifetime; time overrun in the last one is not
				// carried over.
				c.timeLeft = d.lifeTime;
			}
			const float T = d.lifeTime;
			// A looping text without a lifetime counts as at its end rather
			// than dividing 0 by 0.
			const float p = T > 0.0f ? 1.0f - c.timeLeft / T : 1.0f;
			Color4 color = d.color;
			color.a *= FadeFactor(d, p);
			// Premultiplied: the texts are drawn with premultiplied blending,
			// where a straight colour would brighten as it fades.
			c.currentColor = color.ToPremultipliedColor32();
			// The text rises with the time already lived: with a lifetime of 2, 0.5 left and a
			// speed of 40, it is 60 units up.
			y -= (T - c.timeLeft) * d.floatingSpeed;
		}

		c.transform = fpMatrix4::Identity();
		c.transform.m[3][0] = x;
		c.transform.m[3][1] = y;
	}

	// Sorts the largest y first, from the lowest text on the screen to the highest; Unclump
	// depends on this order.
	bool TextSimulator::CompareTextTops(const TextComponent* a, const TextComponent* b)
	{
		return a->GetGlyphBounds().y > b->GetGlyphBounds().y;
	}

	// Pushes the text upwards until its box, widened by the margin, overlaps no other text. One
	// pass is enough because of the sort: each push ends above the current text's top, and the
	// texts already passed have their tops at that height or lower on the screen.
	void TextSimulator::Unclump(TextComponent& c)
	{
		const fpRect own = c.GetGlyphBounds();
		const fpRect r0{own.x - UnclumpMargin, own.y - UnclumpMargin, own.width + 2.0f * UnclumpMargin,
			own.height + 2.0f * UnclumpMargin};
		fpRect r = r0;

		const ComponentListHandle all = world.levelState.entitySystem.GetAll<TextComponent>();
		std::vector<const TextComponent*> texts;
		for (const ComponentList::Entry& entry : *all)
			texts.push_back(&entry.Get<TextComponent>());
		std::sort(texts.begin(), texts.end(), &TextSimulator::CompareTextTops);

		for (const TextComponent* other : texts)
		{
			if (other == &c)
				continue;
			const fpRect b = other->GetGlyphBounds();
			// Boxes that only touch do not overlap. A box 40 high at y 90 that meets a text with
			// its top at 100 moves to y 60.
			if (r.x + r.width > b.x && r.y + r.height > b.y && b.x + b.width > r.x && b.y + b.height > r.y)
				r.y = b.y - r.height;
		}

		if (r.x == r0.x && r.y == r0.y && r.width == r0.width && r.height == r0.height)
			return;
		const float dx = r.x - r0.x;
		const float dy = r.y - r0.y;
		c.transform.m[3][0] += dx;
		c.transform.m[3][1] += dy;
		// The entity moves as well, because the next UpdateText works from its position and would
		// otherwise put the text back.
		if (Entity* e = c.owner)
			collection.GetEntitySimulator().SetPosition(*e, {e->position.x + dx, e->position.y + dy});
	}

	void TextSimulator::OnTextComponentAdded(TextComponent& c)
	{
		// Must come first: Unclump needs the glyph bounds of the finished layout, and the update
		// inside can already queue the entity for removal, which is tested below.
		Relayout(c);
		// Only texts made now are pushed apart; a restored one stays put.
		if (c.owner != nullptr && c.owner->spawnState == 1 && c.definition != nullptr && c.definition->unclump &&
			!world.levelState.entitySystem.IsQueuedForRemoval(c.owner->id))
			Unclump(c);
	}
}
