#!/usr/bin/env bash
# Writes the demo backend's sign-in background video (the bucket's
# DocumentApp/appdesktop.mp4): ten seconds of slowly drifting blue gradients,
# 640x360, silent, about 70 KB.
#   tools/assets/make_signin_video.sh tools/demo_backend/data/appdesktop.mp4
set -euo pipefail
out="${1:-appdesktop.mp4}"
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "gradients=s=640x360:c0=0x0D47A1:c1=0x1E88E5:c2=0x00ACC1:c3=0x1565C0:n=4:speed=0.015:d=10:r=25,format=yuv420p" \
  -c:v libx264 -profile:v baseline -preset veryslow -crf 30 -movflags +faststart -an "$out"
