/*
 * Feeds hand-built SDL events to the input layer and checks what comes out: button presses and
 * wheel values at a real input handler, focus and controller events, settings and log lines. The
 * fixture brings up the SDL subsystems and Start() connects the recorders; a test then either
 * queues events and drains them through Pump(), or hands them straight to HandleEvent() and calls
 * Update() itself. Presses are recorded as events are handled, wheel values once per update.
 * Virtual joysticks take the place of hardware. The two table tests need neither SDL subsystems
 * nor the fixture, since they use static lookups.
 */
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Desktop/System/EventPump.h"
#include "Desktop/System/SDLInput.h"

#include "DesktopTestSupport.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Fields not set here stay zero, including the virtual key code, so a key is identified by
		// its scancode alone. The state follows from the type: SDL_KEYDOWN gives SDL_PRESSED,
		// anything else SDL_RELEASED.
		SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0)
		{
			SDL_Event event{};
			event.type = type;
			event.key.keysym.scancode = scancode;
			event.key.keysym.mod = modifiers;
			event.key.repeat = repeat;
			event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
			return event;
		}

		// A file that can't be opened gives an empty string, not an error.
		std::string ReadText(const std::string& path)
		{
			std::ifstream file(path);
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		// The input layer over a real input handler, and what reached the
		// handler: the digital presses and each update's wheel value.
		class SDLInputTest : public test::DesktopTest
		{
		protected:
			void SetUp() override
			{
				// A fatal failure here keeps the test body from running, though TearDown() still
				// runs.
				ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC), 0)
					<< SDL_GetError();
				// Bringing up the subsystems can queue events of its own, such as devices being
				// added. They must not reach a test's first Pump().
				SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
			}

			void TearDown() override
			{
				// The input layer goes first, while the devices and subsystems it uses still
				// exist. The flush comes after the detaching because that queues removal events.
				input_.reset();
				for (int index : attached_)
					SDL_JoystickDetachVirtual(index);
				SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
				SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
			}

			void Start()
			{
				// Replaces any earlier input layer, so one test can start several in turn. The
				// recorded presses and wheel values are not cleared here.
				input_ = std::make_unique<SDLInput>();
				input_->Init(handler_);
				presses_ = handler_->GetButtonEvent().Connect([this](ButtonEnum button) { pressed_.push_back(button); });
				updates_ =
					handler_->GetInputEvent().Connect([this](UserInput& input) { wheels_.push_back(input.wheel); });
			}

			// A virtual joystick; a game controller SDL knows by itself unless
			// plain. Its rumble requests are counted.
			int Attach(bool plain, const char* name)
			{
				SDL_VirtualJoystickDesc desc{};
				desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
				desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
				desc.naxes = SDL_CONTROLLER_AXIS_MAX;
				// Gives buttons 0 up to and including the last D-pad button, hence the one added.
				desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
				desc.vendor_id = 0x1209;
				// The product ID goes into the GUID, so a mapping listed for the plain joystick
				// can't match the controller as well.
				desc.product_id = plain ? 0x0002 : 0x0001;
				desc.name = name;
				// SDL takes a plain function pointer, so the callback can't capture the fixture
				// and gets the vector through userdata. The vector must outlive the attached
				// device.
				desc.userdata = &rumbles_;
				desc.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
					static_cast<std::vector<std::pair<Uint16, Uint16>>*>(userdata)->push_back({low, high});
					return 0;
				};
				const int index = SDL_JoystickAttachVirtualEx(&desc);
				// A function that returns a value can't use the ASSERT macros, so this failure
				// doesn't stop the test.
				EXPECT_GE(index, 0) << SDL_GetError();
				attached_.push_back(index);
				return index;
			}

			static std::string GuidOf(int deviceIndex)
			{
				// A GUID is 32 hex digits, plus one character for the terminator.
				char text[33] = {};
				SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), text, sizeof(text));
				return text;
			}

			// The index must still be in attached_, because erasing the end iterator is undefined.
			// Removing it keeps TearDown() from detaching the device a second time.
			void Detach(int index)
			{
				SDL_JoystickDetachVirtual(index);
				attached_.erase(std::find(attached_.begin(), attached_.end(), index));
			}

			// False means that the main loop should end.
			bool Pump() { return PumpEvents(*input_); }

			std::shared_ptr<InputHandler> handler_ = std::make_shared<InputHandler>();
			std::unique_ptr<SDLInput> input_;
			std::vector<int> attached_;
			std::vector<ButtonEnum> pressed_;
			std::vector<float> wheels_;
			std::vector<std::pair<Uint16, Uint16>> rumbles_;
			// The connections are declared last, so they are destroyed before the vectors their
			// callbacks write to and before the handler they came from.
			EventConnection presses_;
			EventConnection updates_;
		};

		// Walks the scancodes, not the buttons, so two scancodes sharing one button would fail:
		// the reverse lookup can return only one of them.
		TEST(SDLInputTablesTest, TheKeyTablesAreEachOthersInverse)
		{
			int mapped = 0;
			for (int scancode = 0; scancode < SDLInput::ScancodeCount; ++scancode)
			{
				const ButtonEnum button = SDLInput::GetButtonForScancode(scancode);
				if (button == Button_None)
					continue;
				++mapped;
				EXPECT_EQ(SDLInput::GetScancodeForButton(button), scancode) << ButtonName(button);
			}
			// Every key from "Key.Up" to "Key.LeftAlt" but "Key.Equals".
			EXPECT_EQ(mapped, Key_LeftAlt + 1 - 1);
			EXPECT_EQ(SDLInput::GetScancodeForButton(Key_Equals), SDLInput::NoScancode);
			EXPECT_EQ(SDLInput::GetScancodeForButton(Mouse_Left), SDLInput::NoScancode);
			// SDL orders its digits 1 to 9 and then 0, on the main row and on the keypad, and F13
			// does not follow F12, so these are the spots where arithmetic over a range would
			// slip. The last two rows lie just outside the table at either end.
			struct Case
			{
				int scancode;
				ButtonEnum button;
			} cases[] = {
				{SDL_SCANCODE_A, Key_A}, {SDL_SCANCODE_0, Key_0}, {SDL_SCANCODE_1, Key_1}, {SDL_SCANCODE_9, Key_9},
				{SDL_SCANCODE_KP_0, Key_Numpad0}, {SDL_SCANCODE_KP_7, Key_Numpad7}, {SDL_SCANCODE_F12, Key_F12},
				{SDL_SCANCODE_F13, Key_F13}, {SDL_SCANCODE_F15, Key_F15}, {SDL_SCANCODE_EQUALS, Button_None},
				{-1, Button_None}, {SDLInput::ScancodeCount, Button_None},
			};
			for (const Case& c : cases)
				EXPECT_EQ(SDLInput::GetButtonForScancode(c.scancode), c.button) << c.scancode;
		}

		TEST(SDLInputTablesTest, DeviceButtonsAndControllerFamilies)
		{
			EXPECT_EQ(SDLInput::GetButtonForControllerButton(SDL_CONTROLLER_BUTTON_A), Gamepad_A);
			EXPECT_EQ(SDLInput::GetButtonForControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Gamepad_DpadRight);
			EXPECT_EQ(SDLInput::GetButtonForControllerButton(SDL_CONTROLLER_BUTTON_MISC1), Button_None);
			EXPECT_EQ(SDLInput::GetButtonForMouseButton(SDL_BUTTON_RIGHT), Mouse_Right);
			EXPECT_EQ(SDLInput::GetButtonForMouseButton(SDL_BUTTON_X2), Mouse_Extra2);
			// SDL_BUTTON_X2 is 5, so this is the first number past the known mouse buttons.
			EXPECT_EQ(SDLInput::GetButtonForMouseButton(6), Button_None);
			struct Case
			{
				// The second and fifth rows have the same digits and differ only in letter case,
				// which shows that the lookup compares the text exactly.
				const char* guid;
				InputFlavor flavor;
			} cases[] = {
				{"00000000000000000000000000000000", InputFlavor_GamepadXbox},
				{"030000004c050000c405000011010000", InputFlavor_GamepadPlaystation},
				{"7e050920000000000000504944564944", InputFlavor_GamepadNxJoycon},
				{"0300000000f00000f100000000010000", InputFlavor_GamepadSnes},
				{"030000004C050000C405000011010000", InputFlavor_GamepadGeneric},  // upper case is not listed
				{"ffffffffffffffffffffffffffffffff", InputFlavor_GamepadGeneric},
			};
			for (const Case& c : cases)
				EXPECT_EQ(SDLInput::GetFlavorForGuid(c.guid), c.flavor) << c.guid;
		}

		TEST_F(SDLInputTest, HeldKeysRepeatNoPressesAndAltEnterFlipsFullscreenUnseen)
		{
			Start();
			SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
			// SDL marks auto-repeat with a non-zero repeat field. One real press and two repeats
			// make three events but must give a single press.
			SDL_Event repeat = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
			SDL_PushEvent(&down);
			SDL_PushEvent(&repeat);
			SDL_PushEvent(&repeat);
			EXPECT_TRUE(Pump());
			EXPECT_EQ(pressed_, std::vector<ButtonEnum>{Key_A});

			pressed_.clear();
			SDL_Event altEnter = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
			SDL_PushEvent(&altEnter);
			EXPECT_TRUE(Pump());
			EXPECT_TRUE(settings_.GetBool(ScreenSettings::Fullscreen));
			EXPECT_TRUE(pressed_.empty()) << "Alt+Enter is the window's";
			// Once the window is full-screen the same keys go back to windowed.
			GetGameWindow().currentFullscreen = true;
			// SDL copies an event into its queue, so the same object can be pushed again.
			SDL_PushEvent(&altEnter);
			EXPECT_TRUE(Pump());
			EXPECT_FALSE(settings_.GetBool(ScreenSettings::Fullscreen));

			// Without Alt the same key is an ordinary press, so it is the modifier that keeps the
			// earlier ones from the handler.
			SDL_Event enter = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
			SDL_PushEvent(&enter);
			EXPECT_TRUE(Pump());
			EXPECT_EQ(pressed_, std::vector<ButtonEnum>{Key_Return});
		}

		TEST_F(SDLInputTest, AltF4AndQuitEndTheLoopLeavingLaterEventsQueued)
		{
			Start();
			// Right Alt must count as well; the Alt+Enter test uses the left one.
			SDL_Event altF4 = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT);
			SDL_Event later = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_B);
			SDL_PushEvent(&altF4);
			SDL_PushEvent(&later);
			// The pump stops at Alt+F4 and returns at once. The B key stays in SDL's queue, and
			// the next call delivers it.
			EXPECT_FALSE(Pump());
			EXPECT_TRUE(pressed_.empty());
			EXPECT_TRUE(Pump()) << "the key after it is still there";
			EXPECT_EQ(pressed_, std::vector<ButtonEnum>{Key_B});

			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
			EXPECT_FALSE(Pump());
		}

		TEST_F(SDLInputTest, AWheelNotchCountsForOneUpdate)
		{
			Start();
			SDL_Event wheel{};
			wheel.type = SDL_MOUSEWHEEL;
			wheel.wheel.y = 1;
			EXPECT_TRUE(input_->HandleEvent(wheel));
			EXPECT_EQ(input_->GetMouseIdleTimer(), SDLInput::MouseIdleSeconds);
			// The first update hands over the notch and clears it, so the second sees 0. Both also
			// run the idle timer down, by 0.5 + 0.5 = 1 second from the value the wheel event set.
			input_->Update(0.5f);
			input_->Update(0.5f);
			EXPECT_EQ(wheels_, (std::vector<float>{1.0f, 0.0f}));
			EXPECT_EQ(input_->GetMouseIdleTimer(), SDLInput::MouseIdleSeconds - 1.0f);
		}

		// The left button as each update saw it: pressed, held, released.
		struct LeftButton
		{
			bool pressed;
			bool down;
			bool released;
			// Lets EXPECT_EQ compare whole vectors of these.
			bool operator==(const LeftButton&) const = default;
		};

		TEST_F(SDLInputTest, AClickQuickerThanAnUpdateIsPressedInOneAndReleasedInTheNext)
		{
			Start();
			auto mouse = std::make_shared<InputContext>("mouse", "mouse.cfg");
			mouse->Bind("mouse_left", "Mouse_Left");
			handler_->AddContext(mouse);
			handler_->PushContext("mouse");
			std::vector<LeftButton> seen;
			// Declared after the vector its callback writes to, so it is destroyed first.
			const EventConnection watching = handler_->GetInputEvent().Connect(
				[&seen](UserInput& input) { seen.push_back({input.leftPressed, input.leftDown, input.leftReleased}); });
			const auto button = [](Uint32 type) {
				SDL_Event event{};
				event.type = type;
				event.button.button = SDL_BUTTON_LEFT;
				event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
				return event;
			};
			const struct
			{
				const char* click;
				std::vector<Uint32> beforeFirst;
				std::vector<Uint32> beforeSecond;
			} clicks[] = {
				{"down and up between two updates", {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}, {}},
				{"down before one update, up before the next", {SDL_MOUSEBUTTONDOWN}, {SDL_MOUSEBUTTONUP}},
			};
			// Both cases must give the same three updates: pressed and down, then released, then
			// nothing. In the first case the release has already arrived before the first update,
			// so it has to be held back until the second; otherwise the click would be missed or
			// seen as both at once.
			for (const auto& click : clicks)
			{
				seen.clear();
				for (const Uint32 type : click.beforeFirst)
					EXPECT_TRUE(input_->HandleEvent(button(type)));
				input_->Update(0.1f);
				for (const Uint32 type : click.beforeSecond)
					EXPECT_TRUE(input_->HandleEvent(button(type)));
				input_->Update(0.1f);
				input_->Update(0.1f);
				EXPECT_EQ(seen, (std::vector<LeftButton>{{true, true, false}, {false, false, true}, {false, false, false}}))
					<< click.click;
			}
		}

		TEST_F(SDLInputTest, FocusEventsReachTheEventsAndTheInputLayer)
		{
			Start();
			int lost = 0;
			int gained = 0;
			const auto lostConnection = events_.focusLost.Connect([&] { ++lost; });
			const auto gainedConnection = events_.focusGained.Connect([&] { ++gained; });
			SDL_Event focus{};
			focus.type = SDL_WINDOWEVENT;
			// The kind of window event sits in a nested field, so the same object serves for the
			// gain below.
			focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
			SDL_PushEvent(&focus);
			EXPECT_TRUE(Pump());
			EXPECT_TRUE(IsWindowUnfocused());
			EXPECT_FALSE(input_->IsFocused());
			focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
			SDL_PushEvent(&focus);
			EXPECT_TRUE(Pump());
			EXPECT_FALSE(IsWindowUnfocused());
			EXPECT_TRUE(input_->IsFocused());
			EXPECT_EQ(lost, 1);
			EXPECT_EQ(gained, 1);
		}

		TEST_F(SDLInputTest, AKnownControllerAttachesPressesAndDetaches)
		{
			Start();
			int attached = 0;
			int detached = 0;
			const auto attachedConnection = events_.controllerAttached.Connect([&] { ++attached; });
			const auto detachedConnection = events_.controllerDetached.Connect([&] { ++detached; });
			// Attaching only queues the device event; the controller is opened when Pump() handles
			// it.
			const int index = Attach(false, "Test Pad");
			EXPECT_TRUE(Pump());
			// Fatal, because the code below dereferences begin().
			ASSERT_EQ(input_->GetControllers().size(), 1u);
			EXPECT_EQ(attached, 1);
			EXPECT_TRUE(log_.Contains("Connected XInput or pre-mapped joystick"));
			// Both names refer to the map's own entry, so they must not be used once the
			// controller has been detached and pumped below.
			const auto& [id, record] = *input_->GetControllers().begin();
			EXPECT_EQ(record.name, "Test Pad");
			EXPECT_EQ(record.flavor, InputFlavor_GamepadGeneric) << "its GUID is not listed";
			EXPECT_EQ(input_->GetLastController(), id);

			SDL_Event press{};
			press.type = SDL_CONTROLLERBUTTONDOWN;
			// SDL's controller button events carry the instance ID, not the device index that
			// Attach() returns.
			press.cbutton.which = id;
			press.cbutton.button = SDL_CONTROLLER_BUTTON_START;
			EXPECT_TRUE(input_->HandleEvent(press));
			EXPECT_EQ(pressed_, std::vector<ButtonEnum>{Gamepad_Start});
			EXPECT_EQ(handler_->GetInputFlavor(), InputFlavor_GamepadGeneric);
			// A controller that is not open is ignored.
			press.cbutton.which = id + 100;
			EXPECT_FALSE(input_->HandleEvent(press));

			// The rumble goes to the device of the controller used last.
			settings_.Register("Input.RumbleFactor", "", Variant(1.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			handler_->Rumble(0.5f, 0.25f);
			ASSERT_EQ(rumbles_.size(), 1u);
			// With the factor at 1, a strength of 0.5 gives 0.5 * 65535 = 32767.5, cut down to
			// 32767.
			EXPECT_EQ(rumbles_[0].first, 32767);

			Detach(index);
			EXPECT_TRUE(Pump());
			EXPECT_TRUE(input_->GetControllers().empty());
			EXPECT_EQ(detached, 1);
			// Unplugged: the rumble goes nowhere.
			handler_->Rumble(1.0f, 0.25f);
			EXPECT_EQ(rumbles_.size(), 1u);
		}

		TEST_F(SDLInputTest, APlainJoystickNeedsItsMappingFromTheGamepadsFile)
		{
			// Attached once only to learn its GUID, which the gamepads file must contain before
			// the input layer starts. The flushes drop the events of this first visit.
			const int index = Attach(true, "Plain Stick");
			const std::string guid = GuidOf(index);
			SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
			Detach(index);
			SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

			// The unlisted case has to run first. SDL keeps an added mapping while its controller
			// subsystem is up, so after the listed case the stick would be known without the file.
			struct Case
			{
				bool listed;
				std::size_t controllers;
				const char* logged;
			} cases[] = {
				{false, 0, "Connected unrecognized joystick "},
				{true, 1, "with mapping "},
			};
			for (const Case& c : cases)
			{
				// A bundle of the test's own, whose defaults list the joystick
				// or not; the save folder's copy is made from them.
				test::TempFolder bundle;
				// The controls file is the real bundle's own, so the cases differ in nothing but
				// the gamepads list.
				bundle.Write("Controls/default_controls.cfg",
					ReadText(std::string(VEK_BUNDLE_DIR) + "/Controls/default_controls.cfg"));
				std::string gamepads = "version = 1.0\n";
				if (c.listed)
					gamepads += guid + ",Plain Stick,a:b0,b:b1,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,\n";
				bundle.Write("Controls/default_gamepads.cfg", gamepads);
				test::TempFolder save;
				// Must come before Start(), so that the input layer finds this case's files and
				// not the previous ones.
				FileHandler::Initialize(bundle.String(), save.String());
				// The count of logged lines below is for this case alone.
				log_.Sink().Clear();
				Start();

				Attach(true, "Plain Stick");
				EXPECT_TRUE(Pump());
				EXPECT_EQ(input_->GetControllers().size(), c.controllers) << c.listed;
				EXPECT_EQ(log_.CountContaining(c.logged), 1u) << c.listed;
				EXPECT_TRUE(log_.Contains(guid + " (Plain Stick)")) << c.listed;
				if (c.listed)
				{
					EXPECT_EQ(input_->GetControllers().begin()->second.name, "Plain Stick");
				}
				// Closes the input layer before its device goes away, then empties the queue so
				// that the next case doesn't see this one's removal event.
				input_.reset();
				Detach(attached_.back());
				SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
			}
		}
	}
}
