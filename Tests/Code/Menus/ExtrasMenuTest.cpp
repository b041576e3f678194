/*
 * Builds the extras and contact menus on the fixture's small sprite sets and checks where their
 * buttons and the cancel action lead. Callbacks count or record each call, so a press handled
 * twice would show. The contact page also reads its links from the global constants.
 */
#include "FrontEndFixture.h"

#include "Game/Definitions/Constants.h"
#include "Menus/ContactMenu.h"
#include "Menus/ExtrasMenu.h"

#include "Menus/LogoFade.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class ExtrasMenuTest : public test::FrontEndFixture
		{
		protected:
			LogoFade fade_;
		};

		TEST_F(ExtrasMenuTest, CancelGoesBackOnceThoughTheBarListensToo)
		{
			ExtrasMenu menu(*components_, &fade_);
			int backs = 0;
			menu.onBack = [&backs] { ++backs; };
			ASSERT_NE(menu.indicatorBar, nullptr);
			// The updates carry the menu past its intro and let the bar make its buttons, which do
			// not exist before an update.
			Run(menu, 0.2f);
			UserInput cancel = Pressed({"menu_cancel"});
			EXPECT_TRUE(menu.HandleInput(cancel));
			EXPECT_EQ(backs, 1);
		}

		TEST_F(ExtrasMenuTest, TheButtonsLeadToTheContactPageThenTheCredits)
		{
			ExtrasMenu menu(*components_, &fade_);
			std::vector<std::string> calls;
			menu.onContact = [&calls] { calls.push_back("contact"); };
			menu.onCredits = [&calls] { calls.push_back("credits"); };
			ASSERT_EQ(menu.buttons.size(), 2u);
			EXPECT_EQ(menu.buttons[0]->textKey, "menu_contact");
			EXPECT_EQ(menu.buttons[1]->textKey, "menu_credits");
			for (const auto& button : menu.buttons)
				button->Activate();
			EXPECT_EQ(calls, (std::vector<std::string>{"contact", "credits"}));
		}

		TEST_F(ExtrasMenuTest, AContactPageWithoutOneButtonStillWiresTheOthers)
		{
			Constants constants;
			constants.contact.twitter = InternString("posts.example");
			constants.contact.email = InternString("team@example.org");
			// The pointer is global and the constants are local, so it is put back before the
			// first assertion can leave the test early.
			const Constants* before = Constants::Current;
			Constants::Current = &constants;
			ContactMenu menu(*components_, &fade_);
			Constants::Current = before;

			// The fixture's "menu_contact" has no instance for this button.
			EXPECT_EQ(menu.youtubeButton, nullptr);
			for (Button* button : {menu.twitterButton, menu.facebookButton, menu.websiteButton, menu.emailButton})
			{
				ASSERT_NE(button, nullptr);
				EXPECT_TRUE(static_cast<bool>(button->onActivate)) << button->name;
			}
			log_.Sink().Clear();
			menu.emailButton->onActivate();
			EXPECT_TRUE(log_.Contains("INFO: Contact link chosen: team@example.org"));
			int backs = 0;
			menu.onBack = [&backs] { ++backs; };
			UserInput cancel = Pressed({"menu_cancel"});
			EXPECT_TRUE(menu.HandleInput(cancel));
			EXPECT_EQ(backs, 1);
		}
	}
}
