#!/bin/sh
# Run from the project root: prints each offending include and exits 1, or exits 0 when the
# sub-areas of core/ layer cleanly. Areas lowest first; core/ itself (the class lists) is the top.
# Lists every include that runs from a core/ sub-area up to a higher one (or to core/'s top).
order="json settings native files log script utility startup"
rank() { i=0; for a in $order; do [ "$a" = "$1" ] && { echo $i; return; }; i=$((i+1)); done; echo 99; }
bad=0
for a in $order; do
  ra=$(rank $a)
  for inc in $(grep -ho '#include "core/[^"]*"' core/$a/* | sed 's/#include "core\///;s/"//' | sort -u); do
    case $inc in */*) b=${inc%%/*};; *) b=top;; esac
    rb=$(rank $b)
    if [ "$rb" -gt "$ra" ]; then echo "$a -> $inc"; bad=1; fi
  done
done
exit $bad
