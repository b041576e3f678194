#pragma once

#include "Common/Shared/Log.h"

#include <boost/format.hpp>

#include <string>

namespace vek
{
	// A display text built from a pattern with positional placeholders (%1%,
	// %2%, ... and the printf-like directives boost::format takes) and the
	// arguments fed to it with %. Nothing here throws: a pattern that doesn't
	// parse, an argument too many or too few is logged as a warning and the text
	// becomes "!BAD FORMAT!", so a broken line in a language file shows up on
	// screen instead of stopping the game.
	//     std::string text = Format("%1% of %2%") % found % total;
	class Format
	{
	public:
		explicit Format(const std::string& pattern);

		// The pattern of the key's localised line. A key without a line is
		// logged and gives a Format of the pattern "!LINE INVALID!", which takes
		// no arguments.
		static Format FromLine(const char* key);

		// Starts over with a new pattern; the arguments fed so far are dropped.
		// A bad pattern marks the Format bad, and a bad Format stays bad.
		void Reset(const std::string& pattern);

		Format& operator%(int value) { return Feed(value); }
		Format& operator%(float value) { return Feed(value); }
		Format& operator%(const char* value) { return Feed(value); }
		Format& operator%(const std::string& value) { return Feed(value); }

		// The formatted text, or "!BAD FORMAT!" when the Format is bad or the
		// text can't be made (too few arguments: warned about each time).
		std::string str() const;
		operator std::string() const { return str(); }

		bool IsBad() const { return bad_; }

		// The placeholder texts.
		static const std::string& BadFormatText();
		static const std::string& LineInvalidText();

	private:
		Format(const std::string& pattern, std::string text);

		template<class T>
		Format& Feed(const T& value)
		{
			// Fed even when already bad: the placeholder is shown either way, and
			// each faulty argument is worth its own warning.
			try
			{
				formatter_ % value;
			}
			catch (const boost::io::format_error& e)
			{
				VEK_LOG_WARNING("Bad format for string '" << text_ << "': " << e.what());
				bad_ = true;
			}
			return *this;
		}

		boost::format formatter_;
		bool bad_ = false;
		// What warnings quote: the pattern, or for a localised line the key and
		// the line.
		std::string text_;
	};
}
