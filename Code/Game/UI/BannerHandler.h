#pragma once

#include "Common/Shared/StringPool.h"

#include <string>

namespace vek
{
	// Shows the HUD's banners (area names, rewards, notices) one at a time.
	// The HUD creates and owns one. Its call is virtual and shows nothing
	// until the HUD is written, so that tests can put a recording stand-in in
	// its place.
	class BannerHandler
	{
	public:
		BannerHandler() = default;
		virtual ~BannerHandler() = default;
		BannerHandler(const BannerHandler&) = delete;
		BannerHandler& operator=(const BannerHandler&) = delete;

		// Shows the banner of the definition, or updates the one of the same
		// key that is already queued or shown.
		virtual void ShowBanner(mapped_const_string_ref /*definition*/, mapped_const_string_ref /*key*/,
			const std::string& /*header*/, const std::string& /*text*/, const std::string& /*icon*/)
		{}
		// Shows the banner of the definition with its header and text looked
		// up by key, each with its argument filled in.
		virtual void ShowBanner(mapped_const_string_ref /*definition*/, mapped_const_string_ref /*headerKey*/,
			const std::string& /*headerArgument*/, mapped_const_string_ref /*textKey*/,
			const std::string& /*textArgument*/, mapped_const_string_ref /*icon*/)
		{}
		// A request of the definition is queued or one of its banners shown.
		virtual bool IsBannerShown(mapped_const_string_ref /*definition*/) const { return false; }
		// Drops the definition's queued requests and closes its shown banners.
		virtual void HideBanner(mapped_const_string_ref /*definition*/) {}
		// Drops every queued request and closes every shown banner.
		virtual void HideAllBanners() {}
	};
}
