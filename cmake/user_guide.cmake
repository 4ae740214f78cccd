# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the user guide, an HTML page made from the README, for the Help
# menu and the package: cmake -DCMARK=... -DREADME=... -DOUTPUT=... -P this file.
# The guide stands alone where it is installed: links to the developers'
# documents (HACKING.md, docs/*.md, LICENSE), which the package does not
# hold, keep their words only.
file(READ ${README} guide)
string(REGEX REPLACE "\\[([^]]*)\\]\\(([^)]*\\.md|LICENSE)(#[^)]*)?\\)" "\\1" guide "${guide}")
set(source ${OUTPUT}.md)
file(WRITE ${source} "${guide}")
execute_process(
  COMMAND ${CMARK} --to html --extension table --extension autolink --validate-utf8 ${source}
  OUTPUT_VARIABLE body
  RESULT_VARIABLE failed)
file(REMOVE ${source})
if(failed)
  message(FATAL_ERROR "${CMARK} could not read ${README}")
endif()
file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Vantrel user guide</title>
<style>
body { max-width: 56em; margin: 2em auto; padding: 0 1em; font-family: sans-serif;
       line-height: 1.45; }
img { max-width: 100%; }
pre, code { background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; vertical-align: top; }
</style>
</head>
<body>
${body}</body>
</html>
")
