# The web builds' link: the headless runner for node (web-headless preset).
if(NOT FIXBENCH_WEB_PAGE)
  # The host's files as they are, so the runner reads content, scripts and writes traces as the
  # native binary does, and its exit status is the process's.
  target_link_options(fixbench PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endif()
