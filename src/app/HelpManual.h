// The program's HTML manual: which page and anchor each help topic opens, and
// the pages made from the program's own tables (the built-in and property
// functions with their argument forms, the fluids, the menu commands, the
// message catalogue), so that the manual cannot drift from the program. The
// pages on the equations language and the directives are written by hand and
// ship beside the generated ones in the help folder.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kov {

// One page of the manual: its file name in the help folder and its text.
struct THelpPage {
  std::string FileName;
  std::string Html;  // UTF-8
};

// One command of the main menu as the frame builds it (texts in UTF-8).
struct THelpMenuItem {
  std::string Menu;      // the top menu's caption, without "&" ("File")
  std::string Caption;   // the item's caption, without "&" and "..."
  std::string Shortcut;  // "Ctrl+S", or empty
  std::string ItemName;  // the item's name ("Save1")
};

// The help topic of each menu item that has one (item name, topic).
std::span<const std::pair<const char*, int>> MenuHelpContexts();
// The description of a menu command in the manual; empty for an item that
// has none.
std::string MenuCommandDescription(const std::string& itemName);

// Where a help topic leads: "page.htm#topicN", or "" for a topic the manual
// does not know (the caller then opens the index).
std::string HelpTopicTarget(int context);
// Every topic the manual knows, in number order, with its target.
std::vector<std::pair<int, std::string>> HelpTopicTargets();

// The generated pages (index.htm, usinghelp.htm, functions.htm,
// properties.htm, menus.htm, messages.htm). The function and fluid tables and
// the message catalogue must be loaded.
std::vector<THelpPage> GeneratedHelpPages(const std::vector<THelpMenuItem>& menus);
// The hand-written pages the generated ones link to.
std::span<const char* const> HandWrittenHelpPages();

// The frame of a page of the manual (its head, style and title; its end)
// and a UTF-8 text made safe for HTML, for pages written elsewhere.
std::string HelpPageStart(const std::string& title);
std::string HelpPageEnd();
std::string HelpEscape(const std::string& utf8);

}  // namespace kov
