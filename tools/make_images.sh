#!/usr/bin/env bash
# Makes the game's two images in data/:
#   piece200.png  100 x 100 tile background; the game draws the white number
#   frame.png     400 x 100 footer: the Start, Save and Load buttons, each
#                 inside its click area, and the dark panel behind the
#                 message line
#   piece200@2x.png, frame@2x.png, and @3x: the same drawn at 2 and 3 times
#                 the size, for a desktop at 200 % and 300 %
#   icons/        the game's icon in the hicolor theme: PNGs of 48 to 256 px
#                 and a scalable SVG, three tiles and the gap on the footer's
#                 slate; the game carries the 128 px one as its window icon
# Needs ImageMagick (convert), a Japanese font for the button labels and
# FreeSans Bold for the icon's numbers.
# Deterministic: running it again writes byte-identical files.
set -euo pipefail

out_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Plain RGBA, without timestamps or other metadata.
png_opts=(-strip -define 'png:exclude-chunks=date,time' -define png:color-type=6 -depth 8)

# The footer's top edge lies at window row 400.
FOOTER_TOP=400

# The scale the tile and the footer are drawn at: every length below is in
# the game's units and multiplied by S, so that each picture is drawn anew
# at its size rather than enlarged.
S=1
SCALES=(1 2 3)
# px N: N units in device pixels at scale S; N may have a fraction.
px() { awk -v n="$1" -v s="$S" 'BEGIN { print n * s }'; }
# at_scale NAME: the file name of picture NAME.png at scale S.
at_scale() { if ((S == 1)); then echo "$1.png"; else echo "$1@${S}x.png"; fi; }

# A gothic face with Japanese glyphs. fc-match answers with some face even
# when the family is missing, so a candidate counts only if it covers "ja".
find_label_font() {
  local family file
  for family in 'IPAPGothic' 'IPAGothic' 'Noto Sans CJK JP' 'sans-serif:lang=ja'; do
    file="$(fc-match -f '%{file}' "$family" 2>/dev/null || true)"
    if [[ -n "$file" && -r "$file" ]] &&
       fc-query -f '%{lang}\n' "$file" 2>/dev/null | grep -qw ja; then
      printf '%s\n' "$file"
      return 0
    fi
  done
  echo "make_images.sh: no font with Japanese glyphs found (install fonts-ipafont-gothic)" >&2
  return 1
}
label_font="$(find_label_font)"

# The icon's numbers are drawn in the face the game draws them in.
number_font="$(fc-match -f '%{file}' 'FreeSans:style=Bold' 2>/dev/null || true)"
[[ $number_font == *FreeSansBold* && -r $number_font ]] ||
  { echo "make_images.sh: FreeSans Bold not found (install fonts-freefont-ttf)" >&2; exit 1; }

ICON_NAME=io.github.velkari.velkari
ICON_SIZES=(48 64 128 256)

# Blur needs room to fall off around a shape's edge.
PAD=4

# bevel W H R TOP BOTTOM BLUR LIGHT OUT: a rounded W x H body, radius R, with
# a vertical gradient from TOP to BOTTOM and a soft bevel BLUR pixels wide,
# lit from the upper left (LIGHT raised) or the lower right (LIGHT inset);
# transparent outside. Shade at 30 degrees leaves flat parts mid grey, which
# Overlay leaves unchanged.
bevel() {
  local w=$1 h=$2 r=$3 top=$4 bottom=$5 blur=$6 light=$7 out=$8
  local pad=$((PAD * S))
  local size="$((w + 2 * pad))x$((h + 2 * pad))" azimuth=120
  [[ $light == inset ]] && azimuth=300
  convert -size "$size" xc:black -fill white \
    -draw "roundrectangle $pad,$pad $((pad + w - 1)),$((pad + h - 1)) $r,$r" "$work/mask.png"
  convert -size "$size" gradient:"$top-$bottom" \
    \( "$work/mask.png" -blur "0x$blur" -shade "${azimuth}x30" \) -compose Overlay -composite \
    "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    -crop "${w}x${h}+$pad+$pad" +repage "$out"
}

# gloss W H R OUT: a faint sheen over the upper half of a rounded body.
gloss() {
  local w=$1 h=$2 r=$3 out=$4
  convert \( -size "${w}x$((h / 2))" gradient:'rgba(255,255,255,0.18)-rgba(255,255,255,0)' \
             -background none -gravity north -extent "${w}x${h}" \) \
          \( -size "${w}x${h}" xc:black -fill white \
             -draw "roundrectangle $S,$S $((w - 1 - S)),$((h - 1 - S)) $r,$r" -alpha copy \) \
    -compose DstIn -composite "$out"
}

# rim W H R COLOUR OUT: a rounded outline one unit wide that keeps edges crisp.
rim() {
  local w=$1 h=$2 r=$3 colour=$4 out=$5 half right bottom
  half=$(px 0.5)
  right=$(awk -v w="$w" -v s="$S" 'BEGIN { print w - 1.5 * s }')
  bottom=$(awk -v h="$h" -v s="$S" 'BEGIN { print h - 1.5 * s }')
  convert -size "${w}x${h}" xc:none -fill none -stroke "$colour" -strokewidth "$S" \
    -draw "roundrectangle $half,$half $right,$bottom $r,$r" "$out"
}

# label TEXT PX WEIGHT OUT: white text with a soft shadow one unit below,
# trimmed to its ink so that it is centred on what the eye sees. The gothic
# face has no bold cut; a stroke WEIGHT pixels wide thickens it.
label() {
  local text=$1 px=$2 weight=$3 out=$4 w h
  convert -background none -font "$label_font" -pointsize "$px" -fill white \
    -stroke white -strokewidth "$weight" label:"$text" -trim +repage "$work/text.png"
  read -r w h < <(identify -format '%w %h\n' "$work/text.png")
  convert "$work/text.png" -background none -gravity north -extent "${w}x$((h + S))" \
    \( +clone -roll "+0+$S" -fill black -colorize 100 \
       -channel A -evaluate multiply 0.6 +channel \) \
    +swap -gravity northwest -compose Over -composite "$out"
}

# put IMG X Y: draw IMG onto the footer with its top-left corner at (X, Y).
put() {
  convert "$work/frame.png" "$1" -geometry "+$2+$3" -compose Over -composite "$work/frame.png"
}

# put_centred IMG X Y W H: draw IMG centred in the box at (X, Y), W x H.
put_centred() {
  local img=$1 x=$2 y=$3 w=$4 h=$5 iw ih
  read -r iw ih < <(identify -format '%w %h\n' "$img")
  put "$img" $((x + (w - iw) / 2)) $((y + (h - ih) / 2))
}

# button TEXT LEFT TOP WIDTH HEIGHT INSET RADIUS TOP_COLOUR BOTTOM_COLOUR
#        BLUR RIM PX WEIGHT
# LEFT TOP WIDTH HEIGHT is the click area in window coordinates, as the game
# defines it; the button is drawn INSET pixels inside it on every side, so
# whatever looks like the button is inside the area.
button() {
  local text=$1 left=$2 top=$3 width=$4 height=$5 inset=$6 r=$7
  local top_colour=$8 bottom_colour=$9 blur=${10} rim_colour=${11} size=${12} weight=${13}
  local x=$(((left + inset) * S)) y=$(((top - FOOTER_TOP + inset) * S))
  local w=$(((width - 2 * inset) * S)) h=$(((height - 2 * inset) * S))
  bevel "$w" "$h" "$((r * S))" "$top_colour" "$bottom_colour" "$(px "$blur")" raised "$work/button.png"
  rim "$w" "$h" "$((r * S))" "$rim_colour" "$work/button_rim.png"
  put "$work/button.png" "$x" "$y"
  put "$work/button_rim.png" "$x" "$y"
  label "$text" "$((size * S))" "$(px "$weight")" "$work/button_label.png"
  put_centred "$work/button_label.png" "$x" "$y" "$w" "$h"
}

# The tile: a deep blue face with a soft bevel and rounded corners, inside a
# 3-pixel transparent margin so that neighbouring tiles read as separate.
make_tile() {
  local face=$((94 * S)) r=$((12 * S)) edge=$((100 * S)) margin="+$((3 * S))+$((3 * S))"
  bevel "$face" "$face" "$r" '#4f87d2' '#1f4585' "$((3 * S))" raised "$work/tile.png"
  gloss "$face" "$face" "$r" "$work/tile_gloss.png"
  rim "$face" "$face" "$r" 'rgba(10,20,45,0.85)' "$work/tile_rim.png"
  convert -size "${edge}x$edge" xc:none \
    "$work/tile.png" -geometry "$margin" -compose Over -composite \
    "$work/tile_gloss.png" -geometry "$margin" -compose Over -composite \
    "$work/tile_rim.png" -geometry "$margin" -compose Over -composite \
    "${png_opts[@]}" "$out_dir/$(at_scale piece200)"
}

# The footer: dark slate under the black board, a thin blue separator on
# top, the inset message panel on the left and the three buttons.
make_frame() {
  convert -size "$((400 * S))x$((100 * S))" gradient:'#1d222c-#0f1116' "$work/frame.png"

  # Separator: a dark line that parts the footer from the tiles, then a blue
  # hairline that fades out towards both ends.
  convert -size "${S}x$((200 * S))" gradient:'rgba(90,140,220,1)-rgba(90,140,220,0.15)' -rotate 90 \
    \( +clone -flop \) +append +repage -background black -flatten "$work/hair.png"
  if ((S == 1)); then
    convert "$work/frame.png" -fill '#07080b' -draw 'line 0,0 399,0' "$work/frame.png"
  else
    convert "$work/frame.png" -fill '#07080b' -draw "rectangle 0,0 $((400 * S - 1)),$((S - 1))" "$work/frame.png"
  fi
  put "$work/hair.png" 0 "$S"

  # Message panel around the point (70, 445) on which the game centres the
  # counter or "saved": footer x 10-130, y 20-70, wide enough for both.
  bevel $((121 * S)) $((51 * S)) $((9 * S)) '#06080c' '#0c0f15' $((2 * S)) inset "$work/panel.png"
  rim $((121 * S)) $((51 * S)) $((9 * S)) 'rgba(255,255,255,0.10)' "$work/panel_rim.png"
  put "$work/panel.png" $((10 * S)) $((20 * S))
  put "$work/panel_rim.png" $((10 * S)) $((20 * S))

  # Start in the tile's blue; Save and Load smaller, in slate.
  button 'スタート' 250 420 110 60 2 10 '#4f87d2' '#1f4585' 2.5 'rgba(5,12,30,0.9)' 22 0.6
  button 'セーブ' 153 421 50 20 1 6 '#4a5366' '#262c38' 1.5 'rgba(0,0,0,0.85)' 13 0.4
  button 'ロード' 151 454 50 20 1 6 '#4a5366' '#262c38' 1.5 'rgba(0,0,0,0.85)' 13 0.4

  convert "$work/frame.png" "${png_opts[@]}" "$out_dir/$(at_scale frame)"
}

# The icon's layout at edge S: a rounded slate board with a margin M, the
# 2 x 2 cells T wide with a G pixel seam, tiles 1, 2, 3 and the gap last,
# as on a solved board. The PNGs and the SVG share these numbers.
icon_layout() {
  local s=$1
  M=$((s / 32))
  B=$((s - 2 * M))
  BR=$((s * 9 / 64))
  P=$((s * 5 / 64))
  G=$((s * 3 / 64))
  T=$(((B - 2 * P - G) / 2))
  TR=$((T * 12 / 94 + 1))
}

# icon_png S OUT: the icon drawn like the game's own tiles and footer.
icon_png() {
  local s=$1 out=$2 blur tx ty n=1 row col
  icon_layout "$s"
  blur=$(awk -v t="$T" 'BEGIN { b = t * 3 / 94; printf "%.2f", b < 0.8 ? 0.8 : b }')
  bevel "$B" "$B" "$BR" '#262c38' '#0f1116' "$blur" raised "$work/icon_board.png"
  rim "$B" "$B" "$BR" 'rgba(90,140,220,0.55)' "$work/icon_board_rim.png"
  convert -size "${s}x${s}" xc:none \
    "$work/icon_board.png" -geometry "+$M+$M" -compose Over -composite \
    "$work/icon_board_rim.png" -geometry "+$M+$M" -compose Over -composite "$work/icon.png"
  bevel "$T" "$T" "$TR" '#4f87d2' '#1f4585' "$blur" raised "$work/icon_tile.png"
  gloss "$T" "$T" "$TR" "$work/icon_tile_gloss.png"
  rim "$T" "$T" "$TR" 'rgba(10,20,45,0.85)' "$work/icon_tile_rim.png"
  for row in 0 1; do
    for col in 0 1; do
      ((n < 4)) || continue
      tx=$((M + P + col * (T + G)))
      ty=$((M + P + row * (T + G)))
      convert -background none -font "$number_font" -pointsize "$((T * 68 / 100))" -fill white \
        label:"$n" -trim +repage "$work/icon_number.png"
      convert "$work/icon_tile.png" "$work/icon_tile_gloss.png" -compose Over -composite \
        "$work/icon_tile_rim.png" -compose Over -composite \
        "$work/icon_number.png" -gravity center -compose Over -composite "$work/icon_cell.png"
      convert "$work/icon.png" "$work/icon_cell.png" -geometry "+$tx+$ty" -compose Over \
        -composite "$work/icon.png"
      n=$((n + 1))
    done
  done
  convert "$work/icon.png" "${png_opts[@]}" "$out"
}

# icon_svg OUT: the same icon as vector shapes, laid out at 256 px; the
# bevels become gradients and the numbers text in FreeSans Bold.
icon_svg() {
  local out=$1 n=1 row col tx ty
  icon_layout 256
  {
    cat <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="board" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#262c38"/><stop offset="1" stop-color="#0f1116"/>
    </linearGradient>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#4f87d2"/><stop offset="1" stop-color="#1f4585"/>
    </linearGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.18"/>
      <stop offset="0.5" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
    <linearGradient id="light" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.45"/>
      <stop offset="0.5" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
  </defs>
  <rect x="$M.5" y="$M.5" width="$((B - 1))" height="$((B - 1))" rx="$BR" fill="url(#board)" stroke="#5a8cdc" stroke-opacity="0.55"/>
SVG
    for row in 0 1; do
      for col in 0 1; do
        ((n < 4)) || continue
        tx=$((M + P + col * (T + G)))
        ty=$((M + P + row * (T + G)))
        cat <<SVG
  <g transform="translate($tx $ty)">
    <rect width="$T" height="$T" rx="$TR" fill="url(#tile)"/>
    <rect x="1.5" y="1.5" width="$((T - 3))" height="$((T - 3))" rx="$((TR - 1))" fill="none" stroke="url(#light)" stroke-width="3"/>
    <rect width="$T" height="$T" rx="$TR" fill="url(#gloss)"/>
    <rect x="0.5" y="0.5" width="$((T - 1))" height="$((T - 1))" rx="$TR" fill="none" stroke="#0a142d" stroke-opacity="0.85"/>
    <text x="$((T / 2))" y="$((T / 2 + T * 68 / 100 * 36 / 100))" font-family="FreeSans, sans-serif" font-weight="bold" font-size="$((T * 68 / 100))" fill="#ffffff" text-anchor="middle">$n</text>
  </g>
SVG
        n=$((n + 1))
      done
    done
    echo '</svg>'
  } >"$out"
}

make_icons() {
  local s dir
  for s in "${ICON_SIZES[@]}"; do
    dir=$out_dir/icons/hicolor/${s}x$s/apps
    mkdir -p "$dir"
    icon_png "$s" "$dir/$ICON_NAME.png"
  done
  mkdir -p "$out_dir/icons/hicolor/scalable/apps"
  icon_svg "$out_dir/icons/hicolor/scalable/apps/$ICON_NAME.svg"
}

mkdir -p "$out_dir"
for S in "${SCALES[@]}"; do
  make_tile
  make_frame
done
S=1
make_icons
echo "wrote $out_dir/piece200.png, $out_dir/frame.png, each also @2x and @3x, and the icons in" \
  "$out_dir/icons (labels: $label_font)"
