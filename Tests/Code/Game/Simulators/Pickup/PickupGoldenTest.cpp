#include "Code/Game/Simulators/GoldenTrace.h"
#include "Code/Game/Simulators/Player/PlayerRewardsFixture.h"
#include "Common/Engine/Popup.h"
#include "Game/Core/GameEvents.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Ten seconds of pickups around a player standing on the floor at
		// x 900: three heal orbs burst from a broken tile, scatter, circle and
		// home in; five resources are drawn in by the magnetic pull, three of
		// them from behind a block through the corridor that runs across it;
		// then, with the five stacks carried, a lethal hit and the whole death
		// sequence with its penalty, banner and popup. The test stands in for
		// the collision code (a touch of the bounds is a pickup) and for the
		// health code (the hit's damage is taken off the health). Every
		// step's pickup positions, inventory and death state go into one
		// CRC-32, so any change to the rules shows as a new value.
		class PickupGoldenTest : public PlayerRewardsTest
		{
		protected:
			static constexpr int HitStep = 360;
			// Steps the popup stays open, as if the player read it.
			static constexpr int PopupReading = 40;

			PickupGoldenTest()
			{
				Own("armor");
				Own("backpack", 2);
				Own("backpack.magnetic_pull");
				Pickups().OnUpgradesChanged();
				// Room for one stack of each of the five resources.
				State().resourceInventory.slots.resize(5);
				level.constants.magneticPullRange = 1000.0f;

				Constants::Death& death = level.constants.death;
				death.explosionDoneDelay = 0.2f;
				death.bannerDelay = 0.2f;
				death.bannerDisplayTime = 1.0f;
				death.flashAppearTime = 0.1f;
				death.popupDelay = 0.3f;
				death.popupWaitTime = 0.2f;
				death.penalty = 0.3f;
				death.penaltyCone = 1.2f;
				death.resourceStacks = true;
				level.collection->GetTimeEffectSimulator().unscaledStep = Dt;
				finished_ = GameEvents::DeathFinishedEvent.Connect([this] { ++finished; });

				// A block over columns 10 to 13 and rows 6 to 11, with a
				// corridor along row 9 through it.
				level.SetSolid(10, 6, 13, 11);
				level.SetSolid(10, 9, 13, 9, false);
			}
			~PickupGoldenTest() override { DropPopups(); }

			template<class T>
			void Add(const T& value)
			{
				trace_.Add(value);
			}
			void Add(const mapped_const_string_ref& name)
			{
				for (const char c : name.ToStdString())
					Add(c);
				Add('\0');
			}

			// The pickups that the player's bounds touch (with a unit to
			// spare) are handled as the collision code does.
			void TouchPickups()
			{
				const Entity& player = *Component().owner;
				const fpRect p{player.position.x + player.bounds.x - 1.0f, player.position.y + player.bounds.y - 1.0f,
					player.bounds.width + 2.0f, player.bounds.height + 2.0f};
				for (const EntityId id : pickups_)
				{
					Entity* entity = level.Entities().GetComponent<Entity>(id);
					if (entity == nullptr)
						continue;
					const fpRect e{entity->position.x + entity->bounds.x, entity->position.y + entity->bounds.y,
						entity->bounds.width, entity->bounds.height};
					if (e.x < p.x + p.width && p.x < e.x + e.width && e.y < p.y + p.height && p.y < e.y + e.height)
						Pickups().HandlePickup(*entity->GetComponentIfPresent<PickupComponent>());
				}
			}

			void Record()
			{
				for (const EntityId id : pickups_)
				{
					const Entity* entity = level.Entities().GetComponent<Entity>(id);
					Add(uint8_t(entity ? 1 : 0));
					if (entity)
					{
						Add(entity->position.x);
						Add(entity->position.y);
					}
				}
				for (const ResourceSlot& slot : State().resourceInventory.slots)
				{
					Add(slot.name);
					Add(slot.count);
				}
				Add(Health());
				if (const SequenceDeath* death = Death())
				{
					Add(death->state);
					Add(death->timer);
					Add(death->bannerTime);
					Add(death->penalty);
					Add(uint8_t((death->penaltyApplied ? 1 : 0) | (death->done ? 2 : 0)));
				}
				else
					Add(int32_t(-1));
			}

			std::vector<EntityId> pickups_;
			int finished = 0;
			EventConnection finished_;
			GoldenTrace trace_;
		};

		TEST_F(PickupGoldenTest, OrbsPullAndADeathGiveThePinnedTrace)
		{
			SpawnPlayer();
			level.collection->GetHealthSimulator().SetHealth(level.Level().playerId, 2.0f);

			auto orb = std::make_shared<PickupComponentDefinition>();
			orb->healAmount = 1.0f;
			orb->scatterTime = 0.4f;
			orb->orbitTime = 1.0f;
			orb->maxAccelerationTime = 0.8f;
			orb->timeUntilVelocityPull = 0.6f;
			orb->accelerationPullSpeedup = 900.0f;
			orb->maxRandomMovementInDegrees = 60.0f;
			const EntityDefinition& orbType = PickupType("pg_orb", orb);
			const fpVector2 burst[] = {{-150.0f, -250.0f}, {0.0f, -300.0f}, {150.0f, -250.0f}};
			for (const fpVector2& velocity : burst)
			{
				PickupComponent& pickup = SpawnPickup(orbType, {420.0f, 900.0f});
				level.Physics().SetVelocity(velocity, *pickup.GetSiblingComponent<PhysicsComponent>());
				pickups_.push_back(pickup.GetEntityId());
			}

			struct Placed
			{
				const char* resource;
				fpVector2 position;
			};
			// Three behind the block, two in the open on the left.
			const Placed placed[] = {{"pk_v1", {1740.0f, 1260.0f}}, {"pk_v2", {1800.0f, 1140.0f}},
				{"pk_v3", {1720.0f, 1380.0f}}, {"pk_v4", {300.0f, 1380.0f}}, {"pk_v5", {420.0f, 960.0f}}};
			for (const Placed& p : placed)
			{
				auto record = Resource(p.resource);
				record->velocityPullSpeedup = 400.0f;
				record->timeUntilVelocityPull = 0.5f;
				pickups_.push_back(SpawnPickup(PickupType(std::string("pg_") + p.resource, record), p.position).GetEntityId());
			}

			double playerTime = 0.0;
			int carriedAtHit = 0;
			int popupShownAt = -1;
			std::string popupText;
			for (int step = 0; step < 600; ++step)
			{
				if (step == HitStep)
				{
					for (const ResourceSlot& slot : State().resourceInventory.slots)
						carriedAtHit += slot.count > 0 ? 1 : 0;
					DamageRequest request;
					request.damage.damageType = InternString("hit");
					EXPECT_TRUE(Player().CanTakeDamage(request));
					bool knockback = true;
					bool hit = false;
					const float damage = Player().FilterPlayerDamage(100.0f, request, knockback, hit);
					level.collection->GetHealthSimulator().SetHealth(
						level.Level().playerId, std::max(0.0f, Health() - damage));
					Player().OnPlayerDied({});
				}
				if (SequenceDeath* death = Death())
				{
					// The banner's life runs out; the player reads the popup
					// and closes it.
					if (death->state == 3)
						banners_->HideBanner(InternString("banner_dead"));
					if (death->state == 5 && popupShownAt < 0 && !GetPopups().empty())
					{
						popupShownAt = step;
						popupText = boost::static_pointer_cast<BasicPopup>(GetPopups().back())->text;
					}
					if (death->state == 5 && step == popupShownAt + PopupReading)
					{
						auto popup = GetPopups().back();
						GetPopups().pop_back();
						popup->Close();
					}
				}

				playerTime += Dt;
				Player().Update(UpdateContext{Dt, playerTime});
				level.Step(Dt);
				UpdatePickups(Dt);
				TouchPickups();
				level.Entities().FlushRemovedEntities();
				Record();
			}

			// The run did what it is meant to show: every pickup reached the
			// player before the hit, the hit took two of the five stacks, and
			// the death ran to its end once.
			for (const EntityId id : pickups_)
				EXPECT_EQ(level.Entities().GetComponent<Entity>(id), nullptr) << id;
			EXPECT_EQ(carriedAtHit, 5);
			EXPECT_FLOAT_EQ(Health(), 0.0f);
			EXPECT_EQ(level.fakes.projectile->fired.size(), 2u);
			EXPECT_EQ(popupText, "popup_died_lost_some_text\npopup_died_end_text");
			ASSERT_NE(Death(), nullptr);
			EXPECT_TRUE(Death()->done);
			EXPECT_EQ(Death()->penalty, 1);
			EXPECT_EQ(finished, 1);
			EXPECT_EQ(trace_.Crc(), 0x8ADCB0A8u);
		}
	}
}
