# shellcheck shell=bash
# Sourced by the scripts that build a Qt of their own (tools/windows/,
# tools/web/): the parts of Qt Core, Gui and Widgets that Kelumo never uses,
# switched off in both, so that each Qt builds less and the program carries
# less. Kelumo's screens are labels, one line edit (with its context menu),
# push buttons and plain widgets, in the Fusion and Windows styles. Tool
# bars, menu bars and main windows stay, as Qt 6.4 includes their headers
# whatever its features say, and so do item views, without which its
# styles do not build.
qt_unused_features=(
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_filesystemwatcher=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_pdf=OFF
    -DFEATURE_movie=OFF
    -DFEATURE_sessionmanager=OFF
    -DFEATURE_systemtrayicon=OFF
    -DFEATURE_undocommand=OFF
    -DFEATURE_whatsthis=OFF
    -DFEATURE_style_stylesheet=OFF
    -DFEATURE_graphicsview=OFF
    -DFEATURE_graphicseffect=OFF
    -DFEATURE_treeview=OFF
    -DFEATURE_tableview=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_combobox=OFF
    -DFEATURE_mdiarea=OFF
    -DFEATURE_dockwidget=OFF
    -DFEATURE_statusbar=OFF
    -DFEATURE_tabbar=OFF
    -DFEATURE_tabwidget=OFF
    -DFEATURE_toolbox=OFF
    -DFEATURE_splitter=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_spinbox=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_datetimeedit=OFF
    -DFEATURE_textbrowser=OFF
    -DFEATURE_commandlinkbutton=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_filedialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_inputdialog=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_progressdialog=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_syntaxhighlighter=OFF
)
