#pragma once

#include <QLatin1StringView>

// The objectName of every command of the main window's menu bars and popup menu. Features
// install their commands by these names (Workbench::setCommand), the menus are built with them
// and the selection's command states name them, so a misspelt name fails to compile.
namespace ActionId {

inline constexpr QLatin1StringView Project{"Project"};
inline constexpr QLatin1StringView Edit{"Edit"};
inline constexpr QLatin1StringView Code{"Code"};
inline constexpr QLatin1StringView Retrieve{"Retrieve"};
inline constexpr QLatin1StringView Analyze{"Analyze"};
inline constexpr QLatin1StringView Calculate{"Calculate"};
inline constexpr QLatin1StringView Options{"Options"};
inline constexpr QLatin1StringView Bar{"Bar"};
inline constexpr QLatin1StringView Help{"Help"};
inline constexpr QLatin1StringView MainMenuLabel{"MainMenuLabel"};
inline constexpr QLatin1StringView Add{"Add"};
inline constexpr QLatin1StringView Delete{"Delete"};
inline constexpr QLatin1StringView NodeEdit{"NodeEdit"};
inline constexpr QLatin1StringView Tools{"Tools"};
inline constexpr QLatin1StringView Return{"Return"};
inline constexpr QLatin1StringView EditNodeMenuLabel{"EditNodeMenuLabel"};
inline constexpr QLatin1StringView AddNode{"AddNode"};
inline constexpr QLatin1StringView CodeUsingLatest{"CodeUsingLatest"};
inline constexpr QLatin1StringView CancelPick{"CancelPick"};
inline constexpr QLatin1StringView PopColor{"PopColor"};
inline constexpr QLatin1StringView PopStatus{"PopStatus"};
inline constexpr QLatin1StringView New{"New"};
inline constexpr QLatin1StringView Open{"Open"};
inline constexpr QLatin1StringView Save{"Save"};
inline constexpr QLatin1StringView Close{"Close"};
inline constexpr QLatin1StringView Cleanup{"Cleanup"};
inline constexpr QLatin1StringView CleanupExcl{"CleanupExcl"};
inline constexpr QLatin1StringView CleanupIncl{"CleanupIncl"};
inline constexpr QLatin1StringView Export{"Export"};
inline constexpr QLatin1StringView ExportQdpx{"ExportQdpx"};
inline constexpr QLatin1StringView ExportQdc{"ExportQdc"};
inline constexpr QLatin1StringView Import{"Import"};
inline constexpr QLatin1StringView ImportQdc{"ImportQdc"};
inline constexpr QLatin1StringView ExchangeUserName{"ExchangeUserName"};
inline constexpr QLatin1StringView LastProject{"LastProject"};
inline constexpr QLatin1StringView Exit{"Exit"};
inline constexpr QLatin1StringView EditFile{"EditFile"};
inline constexpr QLatin1StringView FileNames{"FileNames"};
inline constexpr QLatin1StringView NamesAdd{"NamesAdd"};
inline constexpr QLatin1StringView NamesRemove{"NamesRemove"};
inline constexpr QLatin1StringView FileVariables{"FileVariables"};
inline constexpr QLatin1StringView VariablesAdd{"VariablesAdd"};
inline constexpr QLatin1StringView VariablesRemove{"VariablesRemove"};
inline constexpr QLatin1StringView FileValues{"FileValues"};
inline constexpr QLatin1StringView FixedLineLength{"FixedLineLength"};
inline constexpr QLatin1StringView Nodes{"Nodes"};
inline constexpr QLatin1StringView EditValues{"EditValues"};
inline constexpr QLatin1StringView EditText{"EditText"};
inline constexpr QLatin1StringView Unstructured{"Unstructured"};
inline constexpr QLatin1StringView Prestructured{"Prestructured"};
inline constexpr QLatin1StringView SetNodes{"SetNodes"};
inline constexpr QLatin1StringView DoRetrieve{"DoRetrieve"};
inline constexpr QLatin1StringView RetrieveSegments{"RetrieveSegments"};
inline constexpr QLatin1StringView RetrieveMemos{"RetrieveMemos"};
inline constexpr QLatin1StringView RetrieveBoth{"RetrieveBoth"};
inline constexpr QLatin1StringView TableOutput{"TableOutput"};
inline constexpr QLatin1StringView SpssOutput{"SpssOutput"};
inline constexpr QLatin1StringView SpssAccumulated{"SpssAccumulated"};
inline constexpr QLatin1StringView StataOutput{"StataOutput"};
inline constexpr QLatin1StringView Coincidence{"Coincidence"};
inline constexpr QLatin1StringView CompareCoders{"CompareCoders"};
inline constexpr QLatin1StringView DefaultTextFont{"DefaultTextFont"};
inline constexpr QLatin1StringView Upgrade{"Upgrade"};
inline constexpr QLatin1StringView HelpContents{"HelpContents"};
inline constexpr QLatin1StringView HelpSearch{"HelpSearch"};
inline constexpr QLatin1StringView HelpHowTo{"HelpHowTo"};
inline constexpr QLatin1StringView About{"About"};
inline constexpr QLatin1StringView SubNode{"SubNode"};
inline constexpr QLatin1StringView SideNode{"SideNode"};
inline constexpr QLatin1StringView DeleteLower{"DeleteLower"};
inline constexpr QLatin1StringView DeleteThis{"DeleteThis"};
inline constexpr QLatin1StringView NodeMemo{"NodeMemo"};
inline constexpr QLatin1StringView NodeName{"NodeName"};
inline constexpr QLatin1StringView NodeColor{"NodeColor"};
inline constexpr QLatin1StringView ColorThis{"ColorThis"};
inline constexpr QLatin1StringView ColorThisBelow{"ColorThisBelow"};
inline constexpr QLatin1StringView ColorBelow{"ColorBelow"};
inline constexpr QLatin1StringView NodeStatus{"NodeStatus"};
inline constexpr QLatin1StringView Activate{"Activate"};
inline constexpr QLatin1StringView Pacify{"Pacify"};
inline constexpr QLatin1StringView NodeValues{"NodeValues"};
inline constexpr QLatin1StringView Selection{"Selection"};
inline constexpr QLatin1StringView Expand{"Expand"};
inline constexpr QLatin1StringView ExpandWhole{"ExpandWhole"};
inline constexpr QLatin1StringView ExpandLower{"ExpandLower"};
inline constexpr QLatin1StringView Collapse{"Collapse"};
inline constexpr QLatin1StringView CollapseWhole{"CollapseWhole"};
inline constexpr QLatin1StringView CollapseLower{"CollapseLower"};
inline constexpr QLatin1StringView SortSubTree{"SortSubTree"};
inline constexpr QLatin1StringView ToolsValues{"ToolsValues"};
inline constexpr QLatin1StringView ValuesCreate{"ValuesCreate"};
inline constexpr QLatin1StringView ValuesRemove{"ValuesRemove"};
inline constexpr QLatin1StringView PrintNodeTree{"PrintNodeTree"};
inline constexpr QLatin1StringView PrintTotal{"PrintTotal"};
inline constexpr QLatin1StringView PrintFromSelected{"PrintFromSelected"};
inline constexpr QLatin1StringView CodingAddSub{"CodingAddSub"};
inline constexpr QLatin1StringView CodingAddSide{"CodingAddSide"};
inline constexpr QLatin1StringView PopAddSub{"PopAddSub"};
inline constexpr QLatin1StringView PopAddSide{"PopAddSide"};
inline constexpr QLatin1StringView PopMemo{"PopMemo"};
inline constexpr QLatin1StringView PopName{"PopName"};
inline constexpr QLatin1StringView PopColorThis{"PopColorThis"};
inline constexpr QLatin1StringView PopColorThisBelow{"PopColorThisBelow"};
inline constexpr QLatin1StringView PopColorBelow{"PopColorBelow"};
inline constexpr QLatin1StringView PopActivate{"PopActivate"};
inline constexpr QLatin1StringView PopPacify{"PopPacify"};
inline constexpr QLatin1StringView LastProjectSeparator{"LastProjectSeparator"};

// The node editing menu bar's commands that are off while a text is being coded.
inline constexpr QLatin1StringView NodeEditingCommands[] = {Delete, NodeEdit, Tools, Return};

// The main menu bar's commands that need an open project.
inline constexpr QLatin1StringView ProjectCommands[] = {Save, Close,    Export,
                                                        Edit, Retrieve, Calculate};

} // namespace ActionId
