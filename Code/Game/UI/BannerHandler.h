#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/Menu.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class BannerDefinition;
	class GameUI;
	class MenuComponents;
	class ParticleEffect;
	struct DrawContext;

	// One asked-for banner, kept in the queue until its channel is free.
	struct BannerRequest
	{
		mapped_const_string_ref definition;
		// Localisation keys; empty for none.
		mapped_const_string_ref headerKey;
		std::string headerArgument;
		mapped_const_string_ref textKey;
		std::string textArgument;
		// The texture of "dynimage_icon"; empty for none.
		std::string icon;
	};

	// One banner on screen: the menu of the definition's sprite of "UI/ui",
	// which plays its intro, idles for the definition's life and leaves with
	// its outro; once that ends the menu is closed and the handler drops it.
	class BannerUI : public Menu
	{
	public:
		static constexpr const char* SheetName = "UI/ui";

		BannerUI(MenuComponents& components, const BannerRequest& request);
		~BannerUI() override;

		// "label_header" from the header key and argument, "label_text" from
		// the text key and argument: a key shows its line with the argument
		// as argument 0, a lone argument is shown as it stands, neither clears
		// the label. Missing labels are skipped.
		void SetTexts(const std::string& headerArgument, mapped_const_string_ref headerKey,
			mapped_const_string_ref textKey, const std::string& textArgument);
		// The image of "dynimage_icon"; an empty name clears it.
		void SetIcon(const std::string& icon);

		// The menu's update; the life counts down only while "idle" plays,
		// and the update that uses it up starts the outro.
		void Update(UpdateContext& context) override;

		mapped_const_string_ref definitionName;
		const BannerDefinition* definition = nullptr;
		// Seconds left to idle; negative once the life has run out, so that a
		// closing banner is never given time again.
		float remainingTime = 0.0f;
	};

	// Shows the HUD's banners (area names, rewards, notices): requests wait
	// in a queue until no shown banner holds their definition's channel (the
	// empty channel is one too), and a banner coming on screen plays its
	// definition's effect, and in each burst of banners only the first sound
	// and the rumbles until it. The HUD creates and owns one, updates it every
	// step and draws each of its three layers in its own place. The calls the
	// game makes are virtual so that tests can put a recording stand-in in
	// its place. Main thread only.
	class BannerHandler
	{
	public:
		// The sound and rumble players come from the components; the HUD root
		// gives the particle manager and the cutscene flags, and outlives it.
		BannerHandler(MenuComponents& components, const GameUI& hud);
		virtual ~BannerHandler();
		BannerHandler(const BannerHandler&) = delete;
		BannerHandler& operator=(const BannerHandler&) = delete;

		// The banner of the definition with its header looked up by key (with
		// the header as its argument) and the text shown as it stands.
		virtual void ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref key,
			const std::string& header, const std::string& text, const std::string& icon);
		// The banner of the definition with its header and text looked up by
		// key, each with its argument filled in. A unique definition already
		// queued keeps its request; one already shown takes the new texts and
		// icon and idles its whole life again.
		virtual void ShowBanner(mapped_const_string_ref definition, mapped_const_string_ref headerKey,
			const std::string& headerArgument, mapped_const_string_ref textKey, const std::string& textArgument,
			mapped_const_string_ref icon);
		// A request of the definition is queued or one of its banners shown.
		virtual bool IsBannerShown(mapped_const_string_ref definition) const;
		// Drops the definition's queued requests and closes its shown banners.
		virtual void HideBanner(mapped_const_string_ref definition);
		// Drops every queued request and closes every shown banner.
		virtual void HideAllBanners();

		// The shown banners, their effects, then the queue when one left.
		virtual void Update(float dt);
		// The effects (on view 0), then the shown banners of the layer.
		virtual void Draw(DrawContext& context, std::int32_t layer);

		const std::vector<BannerRequest>& GetQueue() const { return queue_; }
		const std::vector<std::shared_ptr<BannerUI>>& GetShown() const { return shown_; }
		const std::vector<std::shared_ptr<ParticleEffect>>& GetEffects() const { return effects_; }

	protected:
		// For stand-ins: shows nothing.
		BannerHandler();

	private:
		void Show(BannerRequest request);
		void ProcessQueue();
		void ShowNow(const BannerRequest& request, const BannerDefinition& definition);
		// A banner of a "HideInCutscenes" definition while the script holds
		// the player's input and hides banners.
		bool IsHiddenNow(const BannerUI& banner) const;

		MenuComponents* components_ = nullptr;
		const GameUI* hud_ = nullptr;
		std::vector<BannerRequest> queue_;
		// A banner of the current burst played its sound; cleared once nothing
		// is queued or shown.
		bool soundPlayed_ = false;
		std::vector<std::shared_ptr<BannerUI>> shown_;
		HashSetRH<mapped_const_string_ref> busyChannels_{1.0f, 11};
		std::vector<std::shared_ptr<ParticleEffect>> effects_;
	};
}
