#pragma once

#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/Sprite.h"
#include "Common/System/Core/SystemStates.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class Font;
	class SpriteManager;
	class SystemComponents;

	// A start-up screen between the logos and the menus: the one-shot
	// animation of its own sprite set, centred on the first view over black,
	// with texts fitted into its shapes. It ends when the animation has played
	// to its end, or at the first update after any press once the set has
	// loaded, and then asks for its next state at every update until the
	// state changes. A set that does not load ends the screen at once rather
	// than leaving it black for good; a missing font leaves its text out.
	class FrontEndScreen : public StateSurface
	{
	public:
		FrontEndScreen(SystemRequestSink sink, SystemComponents* components, const char* layoutName,
			const char* spriteName, std::int32_t nextState);
		~FrontEndScreen() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// The loaded set, or null when it did not load.
		void OnLoaded(const std::shared_ptr<SpriteManager>& set);

		const SystemRequestSink& GetSink() const { return sink_; }
		SystemComponents* GetComponents() const { return components_; }

		std::shared_ptr<SpriteManager> spriteGroup;
		boost::intrusive_ptr<Sprite> sprite;
		bool skip = false;
		// The set could not be loaded: on at once.
		bool failed = false;

	protected:
		// Starts the set's load on the worker (without queues it loads at
		// once); the screen's constructor calls it last, once its fonts are known.
		void StartLoad();
		// The components' font of the name; ERROR and null without it.
		const Font* FindFont(const char* fontName) const;
		// Lays the screen's texts out once the sprite stands at frame 0.
		virtual void LayoutTexts() = 0;
		// The texts, in the first view, after the sprite.
		virtual void DrawTexts(DrawContext& context) = 0;
		// The rectangle of the sprite's shape; false without it.
		bool ShapeRect(const char* shapeName, fpRect& rect) const;

	private:
		void RequestNext();

		SystemRequestSink sink_;
		SystemComponents* components_;
		const char* layoutName_;
		const char* spriteName_;
		std::int32_t nextState_;
		// Lets the load's completion know whether the screen still exists.
		std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
	};

	// The controller hint, state 1: "menu_gamepad_info" in the shape
	// "text_area" of "Menus/gamepad_info", in that shape's colour; then the
	// health warning, state 2.
	class GamepadInfo : public FrontEndScreen
	{
	public:
		static constexpr const char* LayoutName = "Menus/gamepad_info";
		static constexpr const char* FontName = "body_medium";

		GamepadInfo(SystemRequestSink sink, SystemComponents* components);

		const Font* font = nullptr;
		FontLayoutPtr text;

	protected:
		void LayoutTexts() override;
		void DrawTexts(DrawContext& context) override;
	};

	// The health warning, state 2: the header and the body of
	// "Menus/epilepsy_info" fitted into the shapes "header_area" and
	// "text_area", shrunk down to 0.7 when they are long; then the menus,
	// state 3.
	class EpilepsyInfo : public FrontEndScreen
	{
	public:
		static constexpr const char* LayoutName = "Menus/epilepsy_info";
		static constexpr const char* BodyFontName = "body_medium";
		static constexpr const char* HeaderFontName = "header_drop";
		static constexpr float SmallestScale = 0.7f;

		EpilepsyInfo(SystemRequestSink sink, SystemComponents* components);

		const Font* bodyFont = nullptr;
		const Font* headerFont = nullptr;
		FontLayoutPtr headerLayout;
		FontLayoutPtr textLayout;

	protected:
		void LayoutTexts() override;
		void DrawTexts(DrawContext& context) override;
	};
}
