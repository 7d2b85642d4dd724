#!/usr/bin/env perl
# Doxygen input filter: lets Doxygen read the headers' ordinary comments as documentation, so the
# headers keep one comment style ("// what it does and returns") for people and for the reference.
#
#   - The comment at the top of a header, before its first line of code, documents the file.
#   - A run of // lines directly above a declaration, at namespace or class level, documents it.
#     A run followed by a blank line, a closing brace, an access specifier or a preprocessor line
#     (other than #define) is a note for the reader and stays a plain comment.
#   - A section banner ("// --- Lookup. Rule. ---", up to the line that ends in a rule) at the
#     head of a run heads a group of declarations: it becomes a Doxygen member group named by its
#     first sentence and described by the rest, which lasts to the next banner of the same scope
#     or the end of the scope. The lines after the banner document the declaration below.
#   - A // comment after a declaration on the same line documents that declaration (///<).
#   - Comments inside function bodies, NOLINT markers and /// or //! comments are left alone.
#
# Only comment markers change (and "---" banner rules are dropped from comment text; a member
# group's markers are added to the banner's lines and the line before it); every line keeps its
# place, so Doxygen's warnings point at the right line of the header.
use strict;
use warnings;

my @lines = <>;

# Index of the // that starts a line comment, or -1. Skips string and character literals.
sub comment_start {
  my ($line) = @_;
  my $quote = '';
  for (my $i = 0; $i < length($line); $i++) {
    my $c = substr($line, $i, 1);
    if ($quote ne '') {
      if ($c eq '\\') { $i++; next; }
      $quote = '' if $c eq $quote;
      next;
    }
    if ($c eq '"' || $c eq "'") { $quote = $c; next; }
    return $i if substr($line, $i, 2) eq '//';
  }
  return -1;
}

# The code of a line without its comment and with literals emptied, for brace tracking.
sub code_of {
  my ($line) = @_;
  my $at = comment_start($line);
  my $code = $at >= 0 ? substr($line, 0, $at) : $line;
  $code =~ s/"(?:\\.|[^"\\])*"/""/g;
  $code =~ s/'(?:\\.|[^'\\])*'/''/g;
  $code =~ s{/\*.*?\*/}{}g;
  return $code;
}

sub is_full_comment { return $_[0] =~ m{^\s*//}; }
sub is_doxygen_comment { return $_[0] =~ m{^\s*//[/!]}; }
sub is_nolint { return $_[0] =~ m{//\s*NOLINT}; }
sub is_banner_start { return $_[0] =~ m{^\s*//\s*-{3,}}; }
sub is_banner_end { return $_[0] =~ m{-{3,}\s*$}; }

# Pass 1: the scope each line starts in. "doc" is file, namespace or class level; "code" is a
# function body or an initializer, where comments stay plain.
my @scope;
my @depth;  # how many scopes are open where each line starts (one more entry: after the last)
my @stack = ('doc');
my $pending = '';   # code since the last ; { or } at this level: what a { opens
my $continued = 0;  # inside a preprocessor line continued with a backslash
for my $i (0 .. $#lines) {
  $scope[$i] = $stack[-1];
  $depth[$i] = scalar @stack;
  my $line = $lines[$i];
  if ($continued || $line =~ /^\s*#/) {
    $continued = $line =~ /\\\s*$/ ? 1 : 0;
    next;
  }
  foreach my $c (split //, code_of($line)) {
    if ($c eq '{') {
      (my $head = $pending) =~ s/^\s*(?:(?:public|protected|private)\s*:\s*)+//;
      my $opens_scope = $head =~ /^\s*(?:template\s*<.*>\s*)?(?:inline\s+)?(?:class|struct|union|enum|namespace)\b/s;
      push @stack, ($stack[-1] eq 'doc' && $opens_scope) ? 'doc' : 'code';
      $pending = '';
    } elsif ($c eq '}') {
      pop @stack if @stack > 1;
      $pending = '';
    } elsif ($c eq ';') {
      $pending = '';
    } else {
      $pending .= $c;
    }
  }
}

$depth[scalar @lines] = scalar @stack;

sub tidy_text {
  my ($text) = @_;
  $text =~ s/^( {3,})(?=\S)/ $1/;  # an indented example becomes a Markdown code block
  $text =~ s/^(\s*)-{3,}\s*/$1/;
  $text =~ s/\s*-{3,}\s*$//;
  return $text;
}

# Member groups: the depth of the open group (0: none), and where each group ends.
my $group_depth = 0;
my %closes_group;  # line index => true: a group ends just before this line's code

# Turns the banner on lines $start..$end into the head of a member group, closing the group
# before it: "/** @name <first sentence>" goes at the end of the line before the banner, the rest
# of the banner's text becomes the group's description, and "/**@{*/" ends the banner.
sub open_member_group {
  my ($start, $end) = @_;
  return if $start == 0;
  my $before = $lines[$start - 1];
  chomp $before;
  # A line comment before the banner would swallow the marker: the banner stays plain.
  return if comment_start($before) >= 0;
  my $text = join ' ', map { my $t = $lines[$_]; chomp $t; $t =~ s{^\s*//}{}; tidy_text($t) } $start .. $end;
  $text =~ s/^\s+|\s+$//g;
  my ($name, $description) = $text =~ /^(.*?\.)(?:\s+(.*))?$/ ? ($1, $2 // '') : ($text, '');
  $name =~ s/\.$//;
  my ($indent) = $lines[$start] =~ /^(\s*)/;
  my $close = $group_depth == $depth[$start] ? '/**@}*/ ' : '';
  $before = $before =~ /^\s*$/ ? "$indent$close" : "$before $close";
  $lines[$start - 1] = "$before/** \@name $name\n";
  $lines[$start] = "$indent$description\n";
  $lines[$_] = "\n" for $start + 1 .. $end;
  chomp $lines[$end];
  $lines[$end] .= " */ /**\@{*/\n";
  delete $closes_group{$_} for grep { $_ > $start } keys %closes_group;
  $group_depth = $depth[$start];
  # The group lasts until the line that closes its scope.
  for my $j ($start + 1 .. $#lines) {
    if ($depth[$j + 1] < $group_depth) { $closes_group{$j} = 1; last; }
  }
}

# Pass 2: rewrite the comment markers.
my $i = 0;
# The file's head comment (blank lines before it allowed).
$i++ while $i <= $#lines && $lines[$i] =~ /^\s*$/;
my $head_start = $i;
$i++ while $i <= $#lines && is_full_comment($lines[$i]) && !is_doxygen_comment($lines[$i]);
if ($i > $head_start) {
  for my $j ($head_start .. $i - 1) {
    chomp(my $text = $lines[$j]);
    $text =~ s{^(\s*)//(.*)$}{$1 . '///' . tidy_text($2)}e;
    $text .= ' @file' if $j == $i - 1;
    $lines[$j] = "$text\n";
  }
}

while ($i <= $#lines) {
  my $line = $lines[$i];
  if ($scope[$i] ne 'doc') { $i++; next; }

  if (is_full_comment($line)) {
    my $start = $i;
    $i++ while $i <= $#lines && is_full_comment($lines[$i]);
    next if $i > $#lines;
    my $next = $lines[$i];
    my $documents = $next !~ /^\s*$/ && $next !~ /^\s*\}/ &&
                    $next !~ /^\s*(?:public|protected|private)\s*:/ &&
                    ($next !~ /^\s*#/ || $next =~ /^\s*#\s*define\b/);
    # A section banner ("// --- Lookup. ---", possibly over several lines up to the one that ends
    # in a rule) heads a member group, and only the lines after it document the declaration below.
    my $doc_start = $start;
    if (is_banner_start($lines[$start])) {
      my $end = $start;
      $end++ while $end < $i - 1 && !is_banner_end($lines[$end]);
      $end = $start unless is_banner_end($lines[$end]);
      $doc_start = $end + 1;
      open_member_group($start, $end);
    }
    next unless $documents;
    for my $j ($doc_start .. $i - 1) {
      next if is_doxygen_comment($lines[$j]) || is_nolint($lines[$j]);
      $lines[$j] =~ s{^(\s*)//(.*)$}{$1 . '///' . tidy_text($2)}e;
    }
    next;
  }

  my $at = comment_start($line);
  if ($at > 0 && !is_nolint($line) && substr($line, $at, 3) !~ m{^//[/!]}) {
    my $code = substr($line, 0, $at);
    (my $bare = $code) =~ s/\s+//g;
    my $declares = $bare ne '' && $bare !~ /^[{}]+;?$/ && $bare !~ /\{$/ &&
                   $bare !~ /^(?:public|protected|private):$/ && $code !~ /^\s*#/;
    substr($lines[$i], $at, 2) = '///<' if $declares;
  }
  $i++;
}

# The end of each member group: its marker goes before the code of the line that closes the scope.
for my $j (keys %closes_group) {
  $lines[$j] =~ s|^(\s*)|$1/**\@}*/ |;
}

print @lines;
