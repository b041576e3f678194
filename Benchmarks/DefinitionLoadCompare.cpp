// Goal: loading a definition table of 1e4 records within 1.3 times a pugixml
// parse of the same file plus a hand-written loader of the same records.
#include "Compare.h"

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/StringPool.h"
#include "Posix/Engine/FileHandler.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek::bench
{
	namespace
	{
		constexpr int recordCount = 10000;

		// A record as the subsystems write them: a few attributes and a list.
		class Record : public DefinitionBase_AutoDecl<Record>
		{
		public:
			int32_t value = 0;
			float speed = 1.0f;
			std::vector<mapped_const_string_ref> tags;

			// The peer's loader calls this too, so both cases read the attributes and tags with
			// the same code. The name isn't read here. Tags are appended, so parsing twice into
			// one record would double them.
			void Parse(pugi::xml_node element) override
			{
				value = Xml::GetAttributeInt(element, "Value", value);
				speed = Xml::GetAttributeFloat(element, "Speed", speed);
				for (pugi::xml_node tag = element.child("Tags").child("Tag"); tag; tag = tag.next_sibling("Tag"))
					tags.push_back(InternString(tag.child_value()));
			}
		};

		// The bundle folder with the definition file, made once.
		const std::string& Bundle()
		{
			// The folder is made on the first call, and later calls return the same path. mkdtemp
			// replaces the X characters in place, so afterwards pattern holds the real folder
			// name.
			static const std::string folder = [] {
				std::string pattern = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
				if (!mkdtemp(pattern.data()))
					std::abort();
				std::filesystem::create_directories(pattern + "/Bundle/Definitions");
				std::ofstream out(pattern + "/Bundle/Definitions/records.xml");
				out << "<Records>\n";
				// Record 5, for example, gets Value 5, Speed 2.5 and the tags tag5 and kind0.
				for (int i = 0; i < recordCount; ++i)
					out << "  <Record Name=\"Record" << i << "\" Value=\"" << i << "\" Speed=\"" << (i % 7) * 0.5
						<< "\"><Tags><Tag>tag" << i % 13 << "</Tag><Tag>kind" << i % 5 << "</Tag></Tags></Record>\n";
				out << "</Records>\n";
				// Closed here so that the whole text is written out before anything loads the
				// file.
				out.close();
				FileHandler::Initialize(pattern + "/Bundle", pattern + "/Save");
				return pattern;
			}();
			return folder;
		}

		const int registered = [] {
			const std::string name = "definition_load" + SizePart(recordCount);
			Ours(name, [](benchmark::State& state) {
				// Called for its effect, before the timing: the file must exist and the bundle be
				// mounted for the relative path below.
				Bundle();
				for (auto _ : state)
				{
					// A new table in each iteration, so that each one does a full load.
					DefinitionTable<Record> table("Records", "Record", "@Name", "", 0);
					table.Load("Definitions/records.xml");
					benchmark::DoNotOptimize(table.FindByName("Record5"));
				}
			});
			Peer(name, "pugixml_loader", "<=1.3", [](benchmark::State& state) {
				const std::string file = Bundle() + "/Bundle/Definitions/records.xml";
				for (auto _ : state)
				{
					pugi::xml_document document;
					document.load_file(file.c_str());
					std::vector<Record> records;
					std::unordered_map<std::string, size_t> index;
					// The index keeps positions and not pointers, because the vector moves its
					// records as it grows. For the same reason, the reference to a record is good
					// only until the next emplace_back.
					for (pugi::xml_node item = document.document_element().child("Record"); item;
						 item = item.next_sibling("Record"))
					{
						Record& record = records.emplace_back();
						record.name = InternString(item.attribute("Name").value());
						record.Parse(item);
						index.emplace(record.name.c_str(), records.size() - 1);
					}
					benchmark::DoNotOptimize(index.find("Record5"));
				}
			});
			return 0;
		}();
	}
}
