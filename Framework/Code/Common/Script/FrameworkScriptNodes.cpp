/*
 * Pairs each type name with the factory function for its node class. A saved graph is matched by
 * type names too (LoadScriptGraphState), so the strings matter beyond this list, while a class can
 * be renamed freely.
 */
#include "Common/Script/FrameworkScriptNodes.h"

#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Script/ScriptNodesLogic.h"
#include "Common/Script/ScriptNodesMisc.h"
#include "Common/Script/ScriptNodesTimed.h"

namespace vek
{
	void RegisterFrameworkScriptNodes()
	{
		// One explicit list: a static registering itself from a file that
		// nothing else references would be dropped by the linker.
		RegisterScriptNode("Once", &MakeScriptNode<ScriptNodeOnce>);
		// Taking the address of MakeScriptNode for a class instantiates it here, so a new kind
		// needs its header included above as well as its own line in this list.
		RegisterScriptNode("Alternate", &MakeScriptNode<ScriptNodeAlternate>);
		RegisterScriptNode("And", &MakeScriptNode<ScriptNodeAnd>);
		RegisterScriptNode("Or", &MakeScriptNode<ScriptNodeOr>);
		RegisterScriptNode("Not", &MakeScriptNode<ScriptNodeNot>);
		RegisterScriptNode("Xor", &MakeScriptNode<ScriptNodeXor>);
		RegisterScriptNode("Comment", &MakeScriptNode<ScriptNodeComment>);
		RegisterScriptNode("Delay", &MakeScriptNode<ScriptNodeDelay>);
		RegisterScriptNode("Cooldown", &MakeScriptNode<ScriptNodeCooldown>);
		RegisterScriptNode("SettingSet", &MakeScriptNode<ScriptNodeSettingSet>);
		RegisterScriptNode("SettingIncrease", &MakeScriptNode<ScriptNodeSettingIncrease>);
		RegisterScriptNode("SettingEquals", &MakeScriptNode<ScriptNodeSettingEquals>);
		RegisterScriptNode("Always", &MakeScriptNode<ScriptNodeAlways>);
		RegisterScriptNode("Toggle", &MakeScriptNode<ScriptNodeToggle>);
	}
}
