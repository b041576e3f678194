/*
 * Wraps boost::format so that its format_error exceptions become logged warnings and a placeholder
 * text. A pattern that fails to parse in Reset sets bad_, which str checks before asking boost for
 * the text.
 */
#include "Common/Shared/Format.h"

#include "Common/Shared/LineLookup.h"

namespace vek
{
	const std::string& Format::BadFormatText()
	{
		static const std::string text = "!BAD FORMAT!";
		return text;
	}

	const std::string& Format::LineInvalidText()
	{
		static const std::string text = "!LINE INVALID!";
		return text;
	}

	// text_ is set before Reset runs, because Reset quotes it in its warning.
	Format::Format(const std::string& pattern) : text_(pattern) { Reset(pattern); }

	Format::Format(const std::string& pattern, std::string text) : text_(std::move(text)) { Reset(pattern); }

	Format Format::FromLine(const char* key)
	{
		const ILineLookup* lookup = GetLineLookup();
		const std::string* line = lookup != nullptr ? lookup->FindLine(key) : nullptr;
		if (line == nullptr)
		{
			VEK_LOG_WARNING("Missing line: " << key);
			return Format(LineInvalidText(), std::string());
		}
		// A broken line is reported with its key, so it can be found in the files.
		return Format(*line, std::string(key) + " \"" + *line + "\"");
	}

	void Format::Reset(const std::string& pattern)
	{
		try
		{
			formatter_ = boost::format(pattern);
		}
		catch (const boost::io::format_error& e)
		{
			VEK_LOG_WARNING("Bad format for string '" << text_ << "': " << e.what());
			bad_ = true;
		}
	}

	std::string Format::str() const
	{
		if (bad_)
			return BadFormatText();
		try
		{
			return formatter_.str();
		}
		catch (const boost::io::format_error& e)
		{
			VEK_LOG_WARNING("Bad format for string '" << text_ << "': " << e.what());
			// bad_ stays unset, so feeding the missing argument later still gives a text: "%1% of
			// %2%" fails here with one argument and succeeds with two.
			return BadFormatText();
		}
	}
}
