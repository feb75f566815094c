# The window layers: a source of each ui layer includes a header of its own
# engine folder (the roots work) and then a header of the ui layer above,
# which must fail to build because that ui folder is not in the layer's roots.
# The compile stops at the missing header, before any Qt header is needed.
set(KOV_UI_LAYER_PROBES
    "kov_ui_core|core/Globals.h|units/ui/ConstantsDialog.h"
    "kov_ui_units|units/UnitsList.h|tables/ui/TableWindow.h"
    "kov_ui_tables|tables/TableState.h|plot/ui/PlotForm.h"
    "kov_ui_plot|plot/PlotFrames.h|views/ui/SolutionForm.h"
    "kov_ui_views|views/SolutionModel.h|diagram/ui/DiagramForm.h"
    "kov_ui_diagram|diagram/DiagramModel.h|analysis/ui/AnalysisCommands.h"
    "kov_ui_analysis|analysis/AnalysisRandom.h|macro/ui/MacroWindow.h"
    "kov_ui_macro|macro/MacroRunner.h|app/ui/MainFrame.h")
if(TARGET kov_ui_app)
  foreach(probe IN LISTS KOV_UI_LAYER_PROBES)
    string(REPLACE "|" ";" parts "${probe}")
    list(GET parts 0 layer)
    list(GET parts 1 own)
    list(GET parts 2 header)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${layer}.cpp)
    file(WRITE ${source} "#include \"${own}\"\n#include \"${header}\"\n")
    add_test(NAME Layers.UiUpwardIncludeFailsIn_${layer}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${KOV_UI_ENGINE_ROOT}
                     -I${CMAKE_BINARY_DIR}/layers/${layer} ${source})
    set_tests_properties(Layers.UiUpwardIncludeFailsIn_${layer} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header}: No such file or directory" LABELS fast)
  endforeach()
endif()

# A forward declaration passes by the roots: no window layer names a class
# that a layer above it defines (cmake/NoUpwardUiNames.cmake). The layers
# are the targets above, bottom to top, each with the ui folders it adds.
if(TARGET kov_ui_app)
  set(ui_layers "")
  set(below "")
  foreach(probe IN LISTS KOV_UI_LAYER_PROBES ITEMS kov_ui_app)
    string(REGEX REPLACE "\\|.*" "" layer "${probe}")
    get_target_property(folders ${layer} KOV_UI_FOLDERS)
    list(REMOVE_ITEM folders ${below})
    list(APPEND below ${folders})
    list(JOIN folders "|" own)
    list(APPEND ui_layers "${own}")
  endforeach()
  add_test(NAME Layers.UiNamesNoClassAbove
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/src "-DLAYERS=${ui_layers}"
                   -P ${CMAKE_SOURCE_DIR}/cmake/NoUpwardUiNames.cmake)
  set_tests_properties(Layers.UiNamesNoClassAbove PROPERTIES LABELS fast)
  # The check finds a forward declaration of a class above, and leaves alone
  # a class of the same name that a lower layer's source keeps for itself.
  set(names ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/names)
  file(WRITE ${names}/low/ui/Low.h "class TLocal;\nclass THigh;\nvoid Show(THigh& h);\n")
  file(WRITE ${names}/low/ui/Low.cpp "struct TLocal {\n  int Count;\n};\n")
  file(WRITE ${names}/high/ui/High.h "class THigh : public TBase {\n};\nstruct TLocal {};\n")
  add_test(NAME Layers.UiClassNamedBelowFails
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${names} "-DLAYERS=low/ui;high/ui"
                   -P ${CMAKE_SOURCE_DIR}/cmake/NoUpwardUiNames.cmake)
  set_tests_properties(Layers.UiClassNamedBelowFails PROPERTIES LABELS fast
                       PASS_REGULAR_EXPRESSION "Low.h: THigh"
                       FAIL_REGULAR_EXPRESSION "TLocal")
endif()
