// The numbers of the strings the dialog reads from the localized resource
// library (tslGlyphwork_<LCID>.dll), one block a page. Shared by the .rc
// files of glyphwork/ and by the code; plain #defines so that the resource
// compiler reads them too.
#pragma once

// ------------------------------------------------------------ the frame
#define IDS_DIALOG_CAPTION          1159
#define IDS_OK                      127
#define IDS_CANCEL                  128
#define IDS_APPLY                   129
#define IDS_HELP                    130
#define IDS_TAB_FIRST               1134  // the seven tab captions, in tab order
#define IDS_TAB_BEHAVIORS           1134
#define IDS_TAB_ATTRIBUTES          1135
#define IDS_TAB_PARAMETERS          1136
#define IDS_TAB_STANDARD_ACTIONS    1137
#define IDS_TAB_CUSTOM_ACTIONS      1138
#define IDS_TAB_ICONS               1139
#define IDS_TAB_GENERAL             1140

// ------------------------------------------------- messages and the host
#define IDS_MSG_TITLE               1020  // the title of every message box
#define IDS_MSG_NOT_SYMBOL_DOCUMENT 1001
#define IDS_MSG_ANGLE_NOT_NUMBER    1022
#define IDS_MSG_VALUE_NOT_VALID     1064
#define IDS_MSG_LINES_SKIPPED       1171  // a paste of rows: %1 is how many lines it skipped
#define IDS_TOOLBAR_NAME            1004  // the host toolbar with the command's button

// ------------------------------------------------------ the behaviours tab
#define IDS_IS_LABEL                1075
#define IDS_MIRROR                  1076
#define IDS_GLUE_TO_TARGET          1085
#define IDS_ALIGN_PARALLEL          1092
#define IDS_ALLOW_ROTATION          1093
#define IDS_LAYER_DISPLAY           1094
#define IDS_GRAPHICS_FIT_TO_TEXT    1095
#define IDS_SCALE_HANDLES           1096
#define IDS_MIRROR_HANDLES          1097
#define IDS_ROTATE_HANDLES          1098
#define IDS_SPLIT_ON_DROP           1099
#define IDS_LEADER                  1100
#define IDS_DROP_AS                 1101
#define IDS_STEP_ROTATION           1102
#define IDS_LABEL_POSITION          1103
#define IDS_POSITION_TOP            1104
#define IDS_POSITION_CENTER         1105
#define IDS_POSITION_BOTTOM         1106
#define IDS_OUTPUT_SYMBOL           1006  // the three "Drop as" choices, in list order
#define IDS_OUTPUT_GROUP            1007
#define IDS_OUTPUT_SEPARATE         1008

// ------------------------------------------------ the custom attributes tab
#define IDS_COL_NAME                1010  // also the parameters and custom actions grids
#define IDS_COL_VALUE               1023  // also the parameters grid
#define IDS_COL_TYPE                1057
#define IDS_TYPE_BOOLEAN            1058
#define IDS_TYPE_TEXT               1059
#define IDS_TYPE_DATE               1060
#define IDS_TYPE_NUMBER             1061
#define IDS_TYPE_CURRENCY           142
#define IDS_BOOL_TRUE               1062
#define IDS_BOOL_FALSE              1063
#define IDS_ATTR_VALUE              123
#define IDS_ATTR_TYPE               1132
#define IDS_ATTR_DRAG_HINT          1133
#define IDS_ATTR_ADD                1072
#define IDS_OPT_TRUE                143
#define IDS_OPT_FALSE               144

// ------------------------------------------------------ the parameters tab
#define IDS_PARAM_FIRST             1012  // the eight symbol parameter names, ascending
#define IDS_PARAM_BOTTOM            1012
#define IDS_PARAM_DEPTH             1013
#define IDS_PARAM_HEIGHT            1014
#define IDS_PARAM_LEFT              1015
#define IDS_PARAM_LENGTH            1016
#define IDS_PARAM_RIGHT             1017
#define IDS_PARAM_TOP               1018
#define IDS_PARAM_WIDTH             1019
#define IDS_PARAM_LAST              1019
#define IDS_COL_FORMULA             1024
#define IDS_COL_SYMBOL_PARAMETER    1025
#define IDS_PARAM_NAME_LABEL        1120
#define IDS_PARAM_SYMBOL_LABEL      1121
#define IDS_PARAM_REMOVE            1122

// ------------------------------------------------ the standard actions tab
#define IDS_PROGRAMMATIC_IDS        1107
#define IDS_ON_DROP                 1108
#define IDS_ON_DOUBLE_CLICK         1109
#define IDS_ON_RIGHT_CLICK          1110
#define IDS_ON_MODIFY               1111
#define IDS_ON_PROPERTY_CHANGE      1112

// -------------------------------------------------- the custom actions tab
#define IDS_COL_PROGID              1021
#define IDS_ACTION_NAME             1123  // also the attribute name label
#define IDS_ACTION_PROGID           1124
#define IDS_ACTION_ADD              1125
#define IDS_MODIFY                  1126  // also the attribute editor
#define IDS_REMOVE                  1127  // also the attribute editor's Delete
#define IDS_MSG_CUSTOM_ACTIONS_UNREAD 1170  // reported when Apply leaves an unread list as stored

// -------------------------------------------------------------- the icons tab
#define IDS_ICON_AUTOMATIC          1113
#define IDS_ICON_FROM_SHEET         1114
#define IDS_ICON_USE_BITMAP         1115
#define IDS_ICON_SMALL              1116
#define IDS_ICON_LARGE              1117
#define IDS_ICON_BROWSE_SMALL       1118
#define IDS_ICON_BROWSE_LARGE       1119

// ----------------------------------------------------------- the general tab
#define IDS_HELP_FILE               1128
#define IDS_HELP_CONTEXT            1129
#define IDS_DESCRIPTION             1130
#define IDS_LINEAR                  1131
