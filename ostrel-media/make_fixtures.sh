#!/usr/bin/env bash
# Makes the audio files the media tests read, with the ffmpeg and sox
# command-line tools: make_fixtures.sh OUTDIR formats|long|conformance
set -euo pipefail
out=$1
set_name=$2
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -v error -y "$@"; }
tags=(-metadata "title=Test Tone" -metadata "artist=Ostrel Fixtures")

formats() {
  # A 2 s stereo tone (1 kHz left, 500 Hz right) at 44.1 kHz in every format,
  # faded in and out so that lossy codecs meet no transient.
  ff -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t)|0.25*sin(2*PI*500*t):s=44100:d=2" \
     -af "afade=t=in:d=0.05,afade=t=out:st=1.95:d=0.05" "${tags[@]}" -c:a pcm_s16le tone_s16.wav
  ff -i tone_s16.wav "${tags[@]}" -c:a pcm_s24le tone_s24.wav
  ff -i tone_s16.wav "${tags[@]}" -c:a pcm_f32le tone_f32.wav
  ff -i tone_s16.wav "${tags[@]}" tone.flac
  ff -i tone_s16.wav "${tags[@]}" -c:a libmp3lame -b:a 192k tone.mp3
  ff -i tone_s16.wav "${tags[@]}" -c:a aac -b:a 192k tone_aac.m4a
  ff -i tone_s16.wav "${tags[@]}" -c:a alac tone_alac.m4a
  ff -i tone_s16.wav "${tags[@]}" -c:a aac -b:a 192k -write_id3v2 1 tone.aac
  ff -i tone_s16.wav "${tags[@]}" -c:a libvorbis -q:a 6 tone.ogg
  ff -i tone_s16.wav "${tags[@]}" -write_id3v2 1 tone.aiff
  ff -i tone_s16.wav "${tags[@]}" -write_id3v2 1 tone.aif
  ff -i tone_s16.wav "${tags[@]}" tone.caf

  # The same left channel as mono, and as the same signal in both channels.
  ff -i tone_s16.wav -af "pan=mono|c0=c0" -c:a pcm_s16le mono.wav
  ff -i mono.wav -af "pan=stereo|c0=c0|c1=c0" -c:a pcm_s16le dual_mono.wav
  # 5.1 with a distinct level in each of the first two channels.
  ff -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t)|0.25*sin(2*PI*1000*t)|0.9*sin(2*PI*200*t)|0|0.9|0.9:s=48000:d=1" \
     -af "aformat=channel_layouts=5.1" -c:a pcm_s16le surround51.wav
  sox -D -n -r 48000 -c 2 -b 16 silence.wav trim 0 1
  sox -D -n -r 44100 -c 2 -b 16 empty.wav trim 0 0
  ff -f lavfi -i "color=c=red:s=16x16:d=0.2" -c:v ffv1 video_only.mkv
  printf 'This is a text file, not audio.\n%.0s' {1..40} > not_audio.wav
  # A playlist that names another file: only the chosen file may be read.
  printf 'ffconcat version 1.0\nfile tone_s16.wav\n' > playlist.wav
  head -c "$(($(stat -c %s tone.flac) / 2))" tone.flac > truncated.flac
  # A -18 dBFS tone at rates around the lowest the loudness filters serve.
  for rate in 1 1000 7999 8000; do
    sox -D -n -r "$rate" -c 2 -b 16 "rate_$rate.wav" synth 4 sine "$((rate < 9970 ? rate / 10 : 997))" gain -18
  done
  # Inputs that are not regular files: a FIFO nobody writes, an endless device.
  mkfifo fifo.wav
  ln -s /dev/zero zero_link.wav
}

long() {
  # Playback: an impulse at frame 1000 of 441000 at 44.1 kHz.
  ff -f lavfi -i "aevalsrc=if(eq(n\,1000)\,0.9\,0)|if(eq(n\,1000)\,0.9\,0):s=44100:d=10" \
     -c:a pcm_f32le impulse.wav
  # The same impulse at frame 100 of a file shorter than one resampler chunk.
  ff -f lavfi -i "aevalsrc=if(eq(n\,100)\,0.9\,0)|if(eq(n\,100)\,0.9\,0):s=44100:d=1" \
     -af atrim=end_sample=1000 -c:a pcm_f32le impulse_short.wav
  # Long files for cancelling while decoding and while resampling.
  ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=600" -c:a pcm_s16le long_8k.wav
  ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=120" -ac 2 -c:a pcm_s16le long_44k.wav
}

# sine_steps NAME "level seconds" ...: 1 kHz stereo steps at 48 kHz, 24-bit.
sine_steps() {
  local name=$1 parts=() i=0
  shift
  for step in "$@"; do
    read -r level seconds <<<"$step"
    sox -D -n -r 48000 -c 2 -b 24 "$name.part$i.wav" synth "$seconds" sine 1000 gain "$level"
    parts+=("$name.part$i.wav")
    i=$((i + 1))
  done
  sox -D "${parts[@]}" "$name.wav"
  rm -f "${parts[@]}"
  sox -D "$name.wav" "$name.flac"
}

conformance() {
  sine_steps tech3341_1 "-23 20"
  sine_steps tech3341_2 "-33 20"
  sine_steps tech3341_3 "-36 10" "-23 60" "-36 10"
  sine_steps tech3341_4 "-72 10" "-36 10" "-23 60" "-36 10" "-72 10"
  sine_steps tech3341_5 "-26 20" "-20 20.1" "-26 20"
  sine_steps tech3342_1 "-20 20" "-30 20"
  sine_steps tech3342_2 "-20 20" "-15 20"
  sine_steps tech3342_3 "-40 20" "-20 20"
  sine_steps tech3342_4 "-50 20" "-35 20" "-20 20" "-35 20" "-50 20"
  # Files that end inside a 100 ms block: a click after a quiet tone, a loud
  # burst closing a range case, and a true-peak case four frames longer.
  sine_steps click_end "-40 3" "0 0.01"
  sine_steps burst_end "-30 10" "-20 10" "-3 0.07"
  # True peak: a sine of `period` samples at a phase, in both channels.
  true_peak 15 4 0 0.5
  true_peak 16 4 45 0.5
  true_peak 17 6 60 0.5
  true_peak 18 8 67.5 0.5
  true_peak 19 4 45 1.4142135623730951
}

true_peak() {
  local tone="$4*sin(2*PI*n/$2+$3*PI/180)"
  # Faded in and out: an abrupt start or end would overshoot between samples.
  ff -f lavfi -i "aevalsrc=$tone|$tone:s=48000:d=1" \
     -af "afade=t=in:d=0.1,afade=t=out:st=0.9:d=0.1" -c:a pcm_s24le "tech3341_$1.wav"
  ff -i "tech3341_$1.wav" -c:a flac "tech3341_$1.flac"
  if [[ $1 == 16 ]]; then
    ff -i "tech3341_$1.wav" -af apad=pad_len=4 -c:a pcm_s24le "tech3341_$1_tail.wav"
    ff -i "tech3341_$1_tail.wav" -c:a flac "tech3341_$1_tail.flac"
  fi
}

case "$set_name" in
  formats) formats ;;
  long) long ;;
  conformance) conformance ;;
  *) echo "unknown fixture set: $set_name" >&2; exit 2 ;;
esac
